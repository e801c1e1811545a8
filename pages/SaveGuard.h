// The save switch of a note page and what keeps a page from losing notes around it.
//
// A page saves only while its switch is on; a load switches it off so the change
// notifications raised by filling the fields never write back. Beyond that:
// - a load that fails leaves the page without a key: its fields are emptied and made
//   read-only, the switch stays off, and the error is shown once, so the page can
//   never write one month's notes over another's;
// - a save that fails marks the page unsaved. Keystroke saves stay silent, but before
//   anything reloads or drops the page the save is tried again, and if it still fails
//   the user is told once (per run of failures) and the page is not reloaded.
#pragma once

#include <QString>
#include <functional>

class QWidget;

class SaveGuard
{
public:
    // pageName is used in messages ("桌面月历" ...).
    SaveGuard(QWidget *owner, QString pageName);

    bool ready() const { return m_ready; }
    void setReady(bool ready) { m_ready = ready; }

    // A load. On failure: reports the database's text once, marks the page as
    // unloaded and returns false; the caller then empties and locks the fields.
    bool load(const std::function<void()> &action);
    bool loaded() const { return m_loaded; }

    // A save made while the switch is on. Failures are silent and mark the page
    // unsaved; returns whether the save went through.
    bool save(const std::function<void()> &action);
    bool unsaved() const { return m_unsaved; }

    // Before a reload, a page switch or the end of the program: retries a pending
    // save. True when nothing is pending any more; otherwise the user has been told
    // (once per run of failures) and the caller must keep the page as it is.
    bool settle(const std::function<void()> &action);

    // When the database could not be opened at all, the window explains it once and
    // for all; the pages' loads then fail without a box each.
    static void setDatabaseUnavailable(bool unavailable);

    // The text shown when notes could not be saved.
    QString unsavedMessage() const;

private:
    QWidget *m_owner;
    QString m_pageName;
    bool m_ready = false;
    bool m_loaded = false;
    bool m_unsaved = false;
    bool m_saveErrorShown = false;
    QString m_lastError;
};
