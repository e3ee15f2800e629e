#pragma once
// A rich-text format for texts that are drawn over and over as they are, such as a chart's title:
// Qwt's own rich-text engine builds and lays out a text document for every paint; this one keeps
// the laid-out document of each text it drew last and draws it again as it is.
#include <qwt_text.h>

// The format to give such a QwtText; drawn as QwtText::RichText is.
QwtText::TextFormat StoredRichTextFormat();
