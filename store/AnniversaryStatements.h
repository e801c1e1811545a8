#pragma once
// The statements of the anniversaries and the reminders shown, prepared once
// when the database opens, beside the notes' own.
#include "store/NoteSchema.h"
#include "store/SqliteStatement.h"

namespace qelvio::store {

struct AnniversaryStatements
{
    explicit AnniversaryStatements(SqliteDatabase &database)
        : insert(database, NoteSchema::insertAnniversary()),
          update(database, NoteSchema::updateAnniversary()),
          remove(database, NoteSchema::deleteAnniversary()),
          load(database, NoteSchema::selectAnniversaries()),
          markShown(database, NoteSchema::insertReminderShown()),
          isShown(database, NoteSchema::selectReminderShown()),
          removeShown(database, NoteSchema::deleteRemindersOf())
    {
    }

    SqliteStatement insert;
    SqliteStatement update;
    SqliteStatement remove;
    SqliteStatement load;
    SqliteStatement markShown;
    SqliteStatement isShown;
    SqliteStatement removeShown;
};

} // namespace qelvio::store
