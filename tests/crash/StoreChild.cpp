// A second process for the store's crash and fault tests.
//
//   store_child save <database> <first sequence>
//     Saves pages through the data module as typing does, one save after the
//     other, without end. Before each save it writes "T <sequence>", after the
//     commit has returned "A <sequence>"; each line goes out in one write(), so
//     a SIGKILL never leaves half a line. "O" follows a successful open,
//     "E <reason>" a failed one (exit status 3).
//
//   store_child hold <database> write|exclusive
//     Takes the database's write lock as another program would ("write": a
//     write transaction; "exclusive": exclusive locking mode, which keeps
//     readers out as well), writes "H", and keeps the lock until its standard
//     input ends. The change it made is rolled back.
#include "store/TDM.h"
#include "tests/crash/CrashPayload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

using namespace qelvio::store;

namespace {

void say(const std::string &line)
{
    const std::string out = line + '\n';
    if (::write(STDOUT_FILENO, out.data(), out.size()) != ssize_t(out.size()))
        std::_Exit(4);
}

int save(const QString &database, quint64 sequence)
{
    TDM store(database);
    if (!store.isOpen()) {
        say("E " + store.openError().toStdString());
        return 3;
    }
    say("O");
    for (;; ++sequence) {
        const crash::Save next = crash::saveFor(sequence);
        say("T " + std::to_string(sequence));
        try {
            crash::perform(store, next);
        } catch (const StoreError &error) {
            say("E " + std::to_string(sequence) + " " + error.what());
            return 3;
        }
        say("A " + std::to_string(sequence));
    }
}

int hold(const QString &database, const char *mode)
{
    sqlite3 *handle = nullptr;
    if (sqlite3_open_v2(database.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        say(std::string("E ") + sqlite3_errmsg(handle));
        return 3;
    }
    const bool exclusive = std::strcmp(mode, "exclusive") == 0;
    const char *sql = exclusive ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                                  "UPDATE beiwanglu SET edt1='held by another process';"
                                : "BEGIN IMMEDIATE; UPDATE beiwanglu SET edt1='held by another process';";
    char *error = nullptr;
    if (sqlite3_exec(handle, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        say(std::string("E ") + (error ? error : "?"));
        return 3;
    }
    say("H");
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(handle);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "save") == 0)
        return save(QString::fromLocal8Bit(argv[2]), std::strtoull(argv[3], nullptr, 10));
    if (argc == 4 && std::strcmp(argv[1], "hold") == 0)
        return hold(QString::fromLocal8Bit(argv[2]), argv[3]);
    std::fprintf(stderr, "usage: %s save <database> <first sequence> | hold <database> write|exclusive\n",
                 argv[0]);
    return 2;
}
