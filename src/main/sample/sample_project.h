#pragma once
// A complete sample project for a new user: project database with aspects, algorithm
// letters, score statistics, animals, pictures and cells waiting for extraction, leg
// codes, a korvix.ini with every key, and synthetic photographs in newpic/.
#include <QString>

namespace tavrin::sample {

inline constexpr const char* kSampleDatabaseName = "project.db";
inline constexpr const char* kBodyModelName = "quadruped_body_model.txt";

struct SampleOptions {
    QString folder;             // the project folder; created when missing
    QString body_model_source;  // body-model file copied into the folder when it exists
    int animals_per_aspect = 4;
    int photos_per_animal = 3;
};

struct SampleSummary {
    QString database_path;
    int animals = 0;
    int photos = 0;
    int cells = 0;
    bool body_model_copied = false;
};

// Creates the project. Refuses a folder that already holds a project database.
// Throws std::runtime_error with a message for the operator.
SampleSummary create_sample_project(const SampleOptions& options);

// The text of the sample korvix.ini.
QString sample_settings_text();

}  // namespace tavrin::sample
