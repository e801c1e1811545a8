#pragma once
// The 42 one-line notes of a general-notes month or of the calendar page, each
// with its font colour (0x00BBGGRR, or a system colour with the top bit set).
#include <QString>
#include <array>

namespace qelvio::store {

struct LineNotes
{
    std::array<QString, 42> texts;
    std::array<qint32, 42> colours{};

    bool operator==(const LineNotes &) const = default;
};

} // namespace qelvio::store
