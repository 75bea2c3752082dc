#pragma once
// A complete sample project for a new user, set up as a real first project: a library
// of known animals (IDs such as "S01", photographed in an earlier year) and new
// sightings of the same animals under provisional IDs ("1001", ...): the library's
// pattern cells extracted and saved, the new sightings waiting for extraction; leg codes, the score models of table `stats`, a korvix.ini
// whose extract fills the 256 by 256 grid, and synthetic photographs in newpic/.
#include <QString>
#include <functional>
#include <vector>
#include "library_extracts.h"

namespace tavrin::sample {

inline constexpr const char* kSampleDatabaseName = "project.db";
inline constexpr const char* kBodyModelName = "quadruped_body_model.txt";

struct SampleOptions {
    QString folder;             // the project folder; created when missing
    QString body_model_source;  // body-model file copied into the folder when it exists
    int animals_per_aspect = 4;
    int library_photos_per_animal = 2;  // each animal also has one new sighting
    // The library's pattern cells are extracted and saved ("L") when the body model
    // was copied; MakeKeys is taken from `tools_folder` (empty: the program's folder).
    bool extract_library = true;
    QString tools_folder;
    std::function<void(int done, int total, const QString& cell)> progress;
};

struct SampleSummary {
    QString database_path;
    int animals = 0;
    int photos = 0;
    int cells = 0;
    int library_photos = 0;
    int new_sightings = 0;
    int library_extracts = 0;  // library pattern cells saved with their files ("L")
    bool body_model_copied = false;
    // How each picture was drawn, so that it can be extracted without an operator.
    std::vector<LibraryPicture> library_pictures;
    std::vector<LibraryPicture> sighting_pictures;
};

// Creates the project. Refuses a folder that already holds a project database.
// Throws std::runtime_error with a message for the operator.
SampleSummary create_sample_project(const SampleOptions& options);

// The text of the sample korvix.ini.
QString sample_settings_text();

}  // namespace tavrin::sample
