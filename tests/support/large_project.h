// tests/support/large_project.h - a project of some megabytes, most of them its [RESULT]
// numbers: for tests and fuzz targets that need the large files' paths (parallel reads, parts).
#pragma once

#include <cmath>
#include <utility>

#include "project/project.h"

namespace bermwise::test {

// A project with a [RESULT] of elements x steps x 8 values: some megabytes of numbers.
inline project::ProjectData LargeProject(const char* description, int elements, int steps,
                                         float shift) {
    project::ProjectData p;
    project::ResetProject(p);
    p.Property.Description = description;
    project::ModelRecord clay;
    clay.Label = "粘土";
    clay.ModelType = 1;
    clay.Divisions = static_cast<std::int16_t>(elements);
    p.Layers.ModelCount = 1;
    p.Layers.Models.Append(clay);
    project::ResultSection& r = p.Results;
    r.Divisions.Count = static_cast<std::int16_t>(elements);
    for (int i = 1; i <= elements + 1; ++i) {
        r.Divisions.Depth.Append(-0.02F * static_cast<float>(i - 1));
        r.Divisions.ModelNo.Append(1);
    }
    r.Items.Count = 8;
    for (const char* name :
         {"沈下量", "収縮量", "ひずみ", "ヘッド", "間隙水圧", "有効応力", "圧密降伏応力", "△Cu"}) {
        r.Items.Name.Append(name);
        r.Items.Code.Append(1);
    }
    r.StepCount = static_cast<std::int16_t>(steps);
    for (int s = 1; s <= steps; ++s) {
        project::ResultStep step;
        step.Time = static_cast<float>(s);
        step.Values = project::Table<project::Table<float>>(elements);
        for (int i = 1; i <= elements; ++i) {
            for (int c = 1; c <= 8; ++c) {
                step.Values(i).Append(shift +
                                      static_cast<float>(std::sin(0.37 * i + 0.11 * s + c)));
            }
        }
        r.Steps.Append(std::move(step));
    }
    return p;
}

}  // namespace bermwise::test
