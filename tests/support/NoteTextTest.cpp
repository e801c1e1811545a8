// The two trimming rules of note texts side by side: what each removes and keeps.
#include "support/NoteText.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

TEST(NoteText, TrimBlankRemovesOuterSpacesAndBreaksAndKeepsInnerOnes)
{
    struct Case
    {
        const char *text;
        const char *trimmed;
    };
    const Case cases[] = {
        {"  开会  ", "开会"},
        {"\r\n\r\n开会\r\n", "开会"},
        {"\t第一行\r\n\r\n第三行 \n", "第一行\r\n\r\n第三行"},
        {"\xe3\x80\x80全角空格\xe3\x80\x80", "全角空格"},
        {" \r\n ", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qelvio::support::trimBlank(QString::fromUtf8(c.text)), QString::fromUtf8(c.trimmed))
            << c.text;
}

TEST(NoteText, TrimControlsRemovesSpacesAndControlCharactersAtBothEndsOnly)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"", ""},
        {"   ", ""},
        {" \t a b \r\n", "a b"},
        {"\x01x\x1f", "x"},
        {"a\r\nb", "a\r\nb"},
        // The ideographic space and the no-break space are text, not trimmed.
        {QStringLiteral("\u3000中\u3000"), QStringLiteral("\u3000中\u3000")},
        {QStringLiteral("\u00a0x"), QStringLiteral("\u00a0x")},
    };
    for (const auto &[text, trimmed] : cases)
        EXPECT_EQ(qelvio::support::trimControls(text), trimmed) << text.toStdString();
}
