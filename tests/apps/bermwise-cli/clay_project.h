// tests/apps/bermwise-cli/clay_project.h - the project of the commands' tests whose answers the
// textbook knows: one layer of constant-mv clay under a fill, then rest.
#pragma once

namespace bermwise::cli {

// 10 m of constant-mv clay drained at both faces (cv 0.05 m²/day: Tv 1 is 500 days), a fill of
// 2 m at 19 kN/m³ placed over 20 days, then 300 days.
inline constexpr char kClayProject[] = R"(KVP12#
[PROPERTY]
    gw=9.800
    mthsc=1
[LAYER]
    wz=0.000
    lower=0.000
    top=1
    bottom=1
    [MODEL]
        label="粘土"
        upper=10.000
        div=20
        gt=18.000
        mdl=1
        mv=1.000E-3
        cv=0.050
[PROCESS]
    [STAGE]
        label="盛土"
        days=20.000
        divd=20
        result=1
    [BANK]
        gt=19.000
        h=2.000
    [STAGE]
        label="放置"
        days=300.000
        divd=150
        result=1
)";

}  // namespace bermwise::cli
