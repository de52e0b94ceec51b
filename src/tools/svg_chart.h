#pragma once
// A small line-chart writer for the tools' reports: axes, ticks, one polyline and legend entry
// per series, as SVG text.
#include <string>
#include <utility>
#include <vector>

namespace sky {

struct ChartSeries {
    std::string name;
    std::vector<std::pair<double, double>> points;  // (x, y), in x order; gaps are left out
};

struct LineChart {
    std::string title;
    std::string x_label;
    std::string y_label;
    double x_min = 0, x_max = 1;
    double y_min = 0, y_max = 1;
    double x_step = 1, y_step = 0.1;  // between ticks
    std::vector<ChartSeries> series;

    std::string svg() const;
};

}  // namespace sky
