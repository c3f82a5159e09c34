#pragma once
// Fitting a wrapped text into a box whose size is fixed by the art: the text
// keeps its scale while it fits in `maxLines` lines of `width`, and is made
// smaller (and so wrapped wider) until it does, down to `minScale`.
#include <string>

#include "engine/Label.h"

// Sets `text` on `label` wrapped to `width` on screen and returns the scale
// it was given (at most `scale`).
inline float FitLabelToLines(eng::LabelBMFont* label, const std::string& text, float width, size_t maxLines,
                             float scale, float minScale) {
    if (!label) return scale;
    float fit = scale;
    for (;;) {
        label->setWidth(width / fit);
        label->setString(text);
        if (label->getLines().size() <= maxLines || fit * 0.95f < minScale) break;
        fit *= 0.95f;
    }
    label->setScale(fit);
    return fit;
}
