#pragma once
// The statements of the anniversaries and the reminders shown, prepared once
// when the database opens, beside the notes' own.
#include "store/AnniversaryRow.h"
#include "store/NoteSchema.h"
#include "store/SqliteStatement.h"

namespace qelvio::store {

struct AnniversaryStatements
{
    explicit AnniversaryStatements(SqliteDatabase &database)
        : insert(database, NoteSchema::insertAnniversary()),
          update(database, NoteSchema::updateAnniversary()),
          remove(database, NoteSchema::deleteAnniversary()),
          findUid(database, NoteSchema::selectAnniversaryId()),
          load(database, NoteSchema::selectAnniversaries()),
          markShown(database, NoteSchema::insertReminderShown()),
          isShown(database, NoteSchema::selectReminderShown()),
          removeShown(database, NoteSchema::deleteRemindersOf())
    {
    }

    SqliteStatement insert;
    SqliteStatement update;
    SqliteStatement remove;
    SqliteStatement findUid;
    SqliteStatement load;
    SqliteStatement markShown;
    SqliteStatement isShown;
    SqliteStatement removeShown;
};

// The row a statement of NoteSchema::selectAnniversaries() stands on.
AnniversaryRow anniversaryRowAt(const SqliteStatement &statement);

} // namespace qelvio::store
