#pragma once
// A SQLite VFS that wraps the default one and fails file operations on
// request: a disk that fills up after so many more bytes, a disk that
// reports write errors, syncs that fail, sectors that cannot be read. While
// an instance exists it is SQLite's default VFS, so every connection opened
// meanwhile, the data module's included, goes through it.
#include <QtGlobal>

class FaultVfs
{
  public:
    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs &) = delete;
    FaultVfs &operator=(const FaultVfs &) = delete;

    // Writes go through until `bytes` more bytes have been written; the write
    // that crosses the limit writes what still fits and fails with `code`, as
    // does every later write, the way a full disk behaves.
    void failWritesAfter(qint64 bytes, int code);
    // Every sync fails with `code` (the data may or may not have reached the disk).
    void failSyncs(int code);
    // Every read of a main database file (not its log) fails with `code`.
    void failDatabaseReads(int code);
    // Everything works again.
    void heal();

    // Bytes written since the last call to one of the functions above.
    qint64 bytesWritten() const;
    // Operations failed since then.
    int faultsRaised() const;
};
