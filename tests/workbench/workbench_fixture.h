#pragma once
// A project folder for the extraction workbench: data folder with the sample body
// model, a new-pictures folder with a synthetic top view of a spotted animal, and
// shared state set up as a "Next image" step leaves it.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include "shared/shared_state.h"
#include "support/source_tree.h"

namespace tavrin::testing {

// The animal lies along y = 320, tail at x = 100, snout at x = 860, in a 960 x 640 photo.
inline constexpr int kTailX = 100, kNoseX = 860, kAxisY = 320;

inline double body_half_width(double x) {
    const double u = (x - kTailX) / double(kNoseX - kTailX);
    if (u < 0 || u > 1) return 0;
    return 68.0 * std::sqrt(std::max(0.0, 1.0 - std::pow((u - 0.45) / 0.58, 2)));
}

inline QImage synthetic_photo() {
    QImage img(960, 640, QImage::Format_RGB32);
    img.fill(QColor(70, 110, 60));  // grass
    QPainter p(&img);
    for (int x = kTailX; x <= kNoseX; ++x) {
        const int h = int(body_half_width(x));
        p.setPen(QColor(200, 170, 90));
        p.drawLine(x, kAxisY - h, x, kAxisY + h);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 25, 20));
    for (int k = 0; k < 14; ++k) {
        const int x = 180 + 45 * k;
        const int y = kAxisY + ((k % 3) - 1) * 25;
        p.drawEllipse(QPoint(x, y), 9, 9);
    }
    return img;
}

struct WorkbenchProject {
    QTemporaryDir dir;
    SharedState state;
    QString data_folder;

    WorkbenchProject() {
        data_folder = dir.path() + "/data/";
        QDir().mkpath(data_folder + "newpic");
        QFile::copy(sample_model_path(), data_folder + "quadruped_body_model.txt");
        synthetic_photo().save(data_folder + "newpic/photo1.jpg", "JPG", 95);
        state.folders.data_folder = data_folder;
        state.folders.newpics_folder = data_folder + "newpic/";
        Settings& s = state.settings;
        s.tailbase = true;
        s.model_fname = "quadruped_body_model.txt";
        s.cell_type = "lateral";
        s.model_settings.core_rows = 64;
        s.model_settings.core_cols = 32;
        s.model_settings.oversampling = 1;
    }
};

}  // namespace tavrin::testing
