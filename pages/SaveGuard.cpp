/*
 * Runs a page's load and save actions, catching their exceptions, and keeps the flags that decide
 * whether a save may run. A failed load leaves the page unloaded, a failed save is kept as unsaved
 * along with its text, and settle retries that save before the page is reloaded or dropped.
 */
#include "SaveGuard.h"

#include "MessageBox.h"
#include "StoreError.h"

#include <QWidget>

namespace {
// Shared by every guard; while set, failed loads show no box.
bool databaseUnavailable = false;
}

void SaveGuard::setDatabaseUnavailable(bool unavailable) { databaseUnavailable = unavailable; }

SaveGuard::SaveGuard(QWidget *owner, QString pageName) : m_owner(owner), m_pageName(std::move(pageName)) {}

bool SaveGuard::load(const std::function<void()> &action)
{
    const bool wasReady = m_ready;
    // Switched off during the action so the field changes it raises cannot trigger saves; on
    // failure it stays off, so nothing saves until a later load succeeds.
    m_ready = false;
    try {
        action();
        m_loaded = true;
        m_ready = wasReady;
        return true;
    } catch (const std::exception &error) {
        m_loaded = false;
        if (databaseUnavailable)
            return false;
        qelvio::showError(m_owner, QStringLiteral("无法读取“%1”的笔记，该页暂时不能编辑。\n%2")
                                       .arg(m_pageName, QString::fromUtf8(error.what())));
        return false;
    }
}

bool SaveGuard::save(const std::function<void()> &action)
{
    if (!m_ready || !m_loaded)
        return false;
    // Off while writing, so a change raised by the save itself is not saved again.
    m_ready = false;
    try {
        action();
        m_unsaved = false;
        m_saveErrorShown = false;
    } catch (const std::exception &error) {
        m_unsaved = true;
        m_lastError = QString::fromUtf8(error.what());
    }
    m_ready = true;
    return !m_unsaved;
}

bool SaveGuard::settle(const std::function<void()> &action)
{
    if (!m_unsaved || !m_loaded)
        return true;
    const bool wasReady = m_ready;
    // Forced on so save() runs even while the page's switch is off; the caller's state is put back
    // afterwards.
    m_ready = true;
    const bool saved = save(action);
    m_ready = wasReady;
    if (saved)
        return true;
    // Cleared by each successful save, so the box appears once per run of failures.
    if (!m_saveErrorShown) {
        m_saveErrorShown = true;
        qelvio::showError(m_owner, unsavedMessage());
    }
    return false;
}

QString SaveGuard::unsavedMessage() const
{
    return QStringLiteral("“%1”的笔记未能保存，请检查磁盘空间或数据文件夹的权限。\n%2").arg(m_pageName, m_lastError);
}
