// Names of a date's year in the sixty-year stem-branch cycle (干支), the zodiac
// animal of a lunar year, and the western constellation (星座) of a civil day.
// The stem-branch year changes at the solar term 立春; the animal changes at the
// lunar new year. All functions are pure and thread-safe.
#pragma once

#include <string>

namespace qelvio::calendar {

// "甲子" (0) .. "癸亥" (59); empty outside 0..59.
std::string SexagenaryName(int index);

// Heavenly stem "甲".."癸" (0..9) and earthly branch "子".."亥" (0..11); empty outside.
std::string stemName(int index);
std::string branchName(int index);

// Index 0..59 of a year in the cycle: 1984 and 2044 give 0 (甲子), 2024 gives 40
// (甲辰), year 1 gives 57 (辛酉).
int YearCycleIndex(int year);

// Index 0..59 of the stem-branch year containing a civil date: before the day of
// 立春 the date still belongs to the previous year; the day of 立春 belongs to
// the new one.
int YearStemBranchOf(int year, int month, int day);

// Zodiac index 0..11 (鼠 .. 猪) of a lunar year; 2024 gives 4 (龙).
int AnimalIndex(int lunarYear);

// "鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗", "猪"; empty outside 0..11.
std::string AnimalName(int index);

// Constellation index 0..11 (白羊 .. 双鱼) of a civil month and day:
// 20 January .. 18 February is 宝瓶, 22 December .. 19 January 摩羯.
int ConstellationIndex(int month, int day);

// "白羊", "金牛", ... "双鱼" (without "座"); empty outside 0..11.
std::string ConstellationName(int index);

namespace reference {

// YearStemBranchOf computed from the solar-term series on every call.
int YearStemBranchOf(int year, int month, int day);

} // namespace reference

} // namespace qelvio::calendar
