#include "StoreError.h"

StoreError::StoreError(const QString &text) : std::runtime_error(text.toStdString()) {}

QString StoreError::text() const
{
    return QString::fromUtf8(what());
}
