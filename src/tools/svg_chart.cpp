// The line-chart writer: fixed-precision numbers, so equal charts are equal bytes.
#include "tools/svg_chart.h"

#include <cmath>
#include <cstdio>

namespace sky {

namespace {

// Turns a LineChart into one SVG string on a fixed 800 by 480 canvas. svg() maps data coordinates
// into the plot rectangle that the margins leave, then appends background, title, grid, ticks,
// frame, axis labels and last the series with their legend. Later SVG elements paint over earlier
// ones, so this order keeps the curves above the grid. Caller text goes through escaped() on its
// way into the markup.
constexpr double width = 800, height = 480;
// The plot is 800 - 70 - 150 = 580 wide and 480 - 50 - 60 = 370 high. The wide right margin holds
// the legend, whose text starts at x 696.
constexpr double left = 70, right = 150, top = 50, bottom = 60;  // margins
const char* const colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};

// Output beyond 31 characters is cut to fit the buffer.
std::string fixed(double v, int decimals = 1) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    return b;
}

// A tick label: as few decimals as the step needs.
std::string tick(double v, double step) { return fixed(v, step >= 1 ? 0 : step >= 0.1 ? 1 : 2); }

// Quotes pass through unchanged, so the result belongs in element text, not inside an attribute
// value.
std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string LineChart::svg() const {
    const double plot_w = width - left - right, plot_h = height - top - bottom;
    // Needs x_max to differ from x_min. With the default range 0 to 1, x = 0.5 lands at 70 + 0.5 *
    // 580 = 360.
    auto px = [&](double x) { return left + (x - x_min) / (x_max - x_min) * plot_w; };
    // SVG's y grows downwards, so the value is subtracted from the bottom edge: y_min lands at 420
    // and y_max at 50.
    auto py = [&](double y) { return top + plot_h - (y - y_min) / (y_max - y_min) * plot_h; };
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + fixed(width, 0) +
                    "\" height=\"" + fixed(height, 0) + "\" viewBox=\"0 0 " + fixed(width, 0) +
                    " " + fixed(height, 0) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    s += "<text x=\"" + fixed(width / 2) + "\" y=\"28\" text-anchor=\"middle\" font-size=\"16\">" +
         escaped(title) + "</text>\n";
    // Grid and ticks.
    for (int i = 0; y_min + i * y_step <= y_max + 1e-9; ++i) {
        // Multiplying by i keeps rounding errors from adding up, and the 1e-9 in the condition
        // saves a last tick that lands a hair above y_max. The step must be positive for the loop
        // to end.
        double y = y_min + i * y_step;
        s += "<line x1=\"" + fixed(left) + "\" y1=\"" + fixed(py(y)) + "\" x2=\"" +
             fixed(left + plot_w) + "\" y2=\"" + fixed(py(y)) + "\" stroke=\"#ddd\"/>\n";
        s += "<text x=\"" + fixed(left - 8) + "\" y=\"" + fixed(py(y) + 4) +
             "\" text-anchor=\"end\">" + tick(y, y_step) + "</text>\n";
    }
    for (int i = 0; x_min + i * x_step <= x_max + 1e-9; ++i) {
        double x = x_min + i * x_step;
        s += "<line x1=\"" + fixed(px(x)) + "\" y1=\"" + fixed(top + plot_h) + "\" x2=\"" +
             fixed(px(x)) + "\" y2=\"" + fixed(top + plot_h + 5) + "\" stroke=\"black\"/>\n";
        s += "<text x=\"" + fixed(px(x)) + "\" y=\"" + fixed(top + plot_h + 20) +
             "\" text-anchor=\"middle\">" + tick(x, x_step) + "</text>\n";
    }
    s += "<rect x=\"" + fixed(left) + "\" y=\"" + fixed(top) + "\" width=\"" + fixed(plot_w) +
         "\" height=\"" + fixed(plot_h) + "\" fill=\"none\" stroke=\"black\"/>\n";
    s += "<text x=\"" + fixed(left + plot_w / 2) + "\" y=\"" + fixed(height - 15) +
         "\" text-anchor=\"middle\">" + escaped(x_label) + "</text>\n";
    s += "<text transform=\"translate(18 " + fixed(top + plot_h / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">" + escaped(y_label) + "</text>\n";
    // Series and legend.
    for (size_t k = 0; k < series.size(); ++k) {
        // The seventh series takes the first colour again.
        const char* colour = colours[k % (sizeof colours / sizeof colours[0])];
        std::string points;
        for (auto [x, y] : series[k].points) {
            // A skipped point does not break the line: its neighbours are joined directly.
            if (!std::isfinite(y)) continue;
            points += (points.empty() ? "" : " ") + fixed(px(x)) + "," + fixed(py(y));
        }
        s += "<polyline fill=\"none\" stroke=\"" + std::string(colour) +
             "\" stroke-width=\"2\" points=\"" + points + "\"/>\n";
        double ly = top + 10 + 20 * double(k);
        s += "<line x1=\"" + fixed(left + plot_w + 15) + "\" y1=\"" + fixed(ly) + "\" x2=\"" +
             fixed(left + plot_w + 40) + "\" y2=\"" + fixed(ly) + "\" stroke=\"" + colour +
             "\" stroke-width=\"2\"/>\n";
        s += "<text x=\"" + fixed(left + plot_w + 46) + "\" y=\"" + fixed(ly + 4) + "\">" +
             escaped(series[k].name) + "</text>\n";
    }
    s += "</svg>\n";
    return s;
}

}  // namespace sky
