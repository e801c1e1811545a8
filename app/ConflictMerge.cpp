#include "app/ConflictMerge.h"

#include "support/FileWrite.h"
#include "sync/NoteFile.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>

namespace qelvio::app {

namespace conflictmerge {

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "qelvio: %s\n", qPrintable(message));
    return 2;
}

} // namespace

bool isRequested(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--merge-conflict") == 0)
            return true;
    return false;
}

int run(const QStringList &arguments)
{
    const qsizetype option = arguments.indexOf(QStringLiteral("--merge-conflict"));
    if (option != 1 || arguments.size() != 4)
        return fail(QStringLiteral("用法：qelvio --merge-conflict 文件A 文件B"));
    QByteArray texts[2];
    for (int i = 0; i < 2; ++i) {
        QFile file(arguments.at(2 + i));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("无法读取“%1”：%2")
                            .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
        texts[i] = file.readAll();
    }
    QString error;
    const std::optional<QByteArray> merged = qelvio::sync::mergeNoteFiles(texts[0], texts[1], &error);
    if (!merged)
        return fail(QStringLiteral("两个版本无法合并：%1").arg(error));
    for (int i = 0; i < 2; ++i)
        if (!qelvio::support::replaceFile(arguments.at(2 + i), *merged, qelvio::support::FileAccess::AsUsual,
                                          &error))
            return fail(error);
    return 0;
}

} // namespace conflictmerge

} // namespace qelvio::app
