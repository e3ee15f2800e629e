#pragma once
// Setting up the charts the program fills itself (the real-time graph, the data-logger graph, a
// list turned into a graph): three series, the null value 999.9, date and time on the X axis, a
// manual Y range and an optional X range. Their look comes from the chart template
// "template/graph.ghf" in the program's folder, written with the default look when it is missing.
#include <QString>
#include <stdexcept>

#include "DateTime.h"
#include "SharedRecords.h"

class PESGraph;

// "Cannot create <folder> directory.": the template's folder is missing and cannot be made.
class ETemplateFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The template's folder (with its trailing separator) and file below the program's folder.
QString TemplateFolder();
QString TemplateFile();
// Where a template that could not be read is kept: "graph.damaged.ghf" beside it for the first
// (n = 1), "graph.damaged-2.ghf" and so on when earlier ones are still there.
QString DamagedTemplateFile(int n);

// Stores the chart as the template, making its folder (one level) when needed.
void StoreTemplate(PESGraph& chart);

// The chart set-up of the main window. A minX of 0.0 leaves the X range as the chart has it.
// A template that cannot be read is reported in the error box; the chart is then set up as on
// the first run and the damaged file is set aside for a fresh template.
void ConfigureChart(const TAppSettings& settings, PESGraph& chart, int seriesCount, int pointCount,
                    TDateTime minX, TDateTime maxX, float minY, float maxY);

// After every change to a chart: both action arguments 0, then the image made again and shown.
void RedrawChart(PESGraph& chart);
