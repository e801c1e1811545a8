/*
 * Reads both files in full, merges them with mergeNoteFiles and writes the one result back to each
 * path, A first and then B.
 */
#include "app/ConflictMerge.h"

#include "app/CommandLine.h"
#include "support/FileWrite.h"
#include "sync/NoteFile.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace qelvio::app {

namespace conflictmerge {

bool isRequested(int argc, char **argv)
{
    return commandline::hasOption(argc, argv, "--merge-conflict");
}

int run(const QStringList &arguments)
{
    const qsizetype option = arguments.indexOf(QStringLiteral("--merge-conflict"));
    // The option must be argument 1, and a size of 4 means the program, the option and exactly two
    // files.
    if (option != 1 || arguments.size() != 4)
        return commandline::fail(QStringLiteral("用法：qelvio --merge-conflict 文件A 文件B"));
    QByteArray texts[2];
    // Both files are read before anything is written, so an unreadable B leaves A untouched.
    for (int i = 0; i < 2; ++i) {
        QFile file(arguments.at(2 + i));
        if (!file.open(QIODevice::ReadOnly))
            return commandline::fail(QStringLiteral("无法读取“%1”：%2")
                                         .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
        texts[i] = file.readAll();
    }
    QString error;
    const std::optional<QByteArray> merged = qelvio::sync::mergeNoteFiles(texts[0], texts[1], &error);
    if (!merged)
        return commandline::fail(QStringLiteral("两个版本无法合并：%1").arg(error));
    // A is replaced before B. If writing B fails, the command returns Failed with A already
    // holding the merged note and B still holding its old text.
    for (int i = 0; i < 2; ++i)
        if (!qelvio::support::replaceFile(arguments.at(2 + i), *merged, qelvio::support::FileAccess::AsUsual,
                                          &error))
            return commandline::fail(error);
    return 0;
}

} // namespace conflictmerge

} // namespace qelvio::app
