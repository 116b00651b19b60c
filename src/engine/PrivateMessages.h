#pragma once
// The main window's private messages (user-message base 1024 plus 400 and up), always posted.
#include <cstdint>

constexpr uint32_t TM_SHOWHELLO = 1424;
constexpr uint32_t TM_CHECKUPDATESNOW = 1425;
constexpr uint32_t TM_CHECKUPDATESAUTO = 1426;
constexpr uint32_t TM_AUTODIAL = 1427;
constexpr uint32_t TM_SHOWTRAYMENU = 1428;
constexpr uint32_t TM_REFRESHSTATS = 1429;
constexpr uint32_t TM_ROUTERSCHANGED = 1431;
constexpr uint32_t TM_TICKNOW = 1432;
