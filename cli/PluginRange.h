// Thresholds in the range syntax of the Monitoring Plugins, which Nagios,
// Icinga and the checks written for them share.

#ifndef KESTROW_CLI_PLUGINRANGE_H
#define KESTROW_CLI_PLUGINRANGE_H

#include <string>

// A range of values, as a check's -w and -c take it: "10" (alert above
// 10 or below 0), "10:" (below 10), "~:10" (above 10), "10:20" (outside 10
// to 20) and "@10:20" (inside 10 to 20, ends included). An empty text is no
// threshold: it never alerts.
struct PluginRange
{
    std::string text; // as given, for the performance data
    bool inside = false;
    bool fromMinusInfinity = false;
    double start = 0;
    bool toInfinity = false;
    double end = 0;
};

// Reads text into range; false when it is not a range (no number where
// one belongs, anything after it, or a start above the end).
bool ParsePluginRange(const std::string& text, PluginRange& range);

// Whether a value sets off the range's alert.
bool Alerts(const PluginRange& range, double value);

#endif
