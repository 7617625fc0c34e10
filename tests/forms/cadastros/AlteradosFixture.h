#pragma once
// The copy fixture for the steps of new and changed records, and the day their tests select from.
#include <chrono>

#include "forms/copiador/CopiaFixture.h"

namespace talvex::replication::testing {

using copiador::ContextoCopia;
using copiador::ResultadoCopia;

class AlteradosFixture : public transfer::testing::CopiaFixture {};

inline constexpr std::chrono::year_month_day kData{std::chrono::year{2024}, std::chrono::month{3},
                                                   std::chrono::day{10}};

}  // namespace talvex::replication::testing
