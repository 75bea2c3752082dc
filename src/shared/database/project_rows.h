#pragma once
// Plain rows returned by the project database queries. Empty (Null) text fields come
// back as empty strings, empty numbers as 0, an empty date as an invalid QDateTime.
#include <QDateTime>
#include <QString>
#include "shared/numeric_types.h"

namespace tavrin {

// A row of SYSTEM_ImageLinks as the extraction loop uses it (q_images_to_extract).
struct ImageRecord {
    Long cell_no = 0;
    QString photo;
    QString image;
    Long image_no = 0;
    QString cell;
    QString id;
    QString side;
    QString facing;
    QString AutoMatch;
    double off_square = 0;
    double pcb = 0;
    double scale = 0;
    QString aspect;
    bool tagged = false;
    QString comments;
};

// The fields the extraction window writes into its image record.
struct ExtractFields {
    bool tagged = false;
    double off_square = 0;
    double scale = 0;
    QString side;
    QString facing;
    double pcb = 0;
};

// cell, side, AutoMatch of one cell (pending and library lists).
struct CellRow {
    QString cell;
    QString side;
    QString AutoMatch;
};

// One row of the visual-confirmation work list. With "combine" only `id` is set.
struct VcheckRow {
    QString id;
    QString cell;
    QString photo;
    QString AutoMatch;
    QString side;
    QString facing;
    QString aspect;
    QString extension;  // the algorithm letter
};

// One photo of an animal (q_encounter_photos). Without "show crop", cell and aspect
// hold "Unset1" and "Unset2".
struct EncounterPhoto {
    QString photo;
    QString cell;
    QString aspect;
    QDateTime dt;
    QString side;
    QString facing;
    QString comments;
};

// An animal with its best temp score (q_best_ids_for_pname, q_best_ids_for_id).
struct IdScore {
    QString id;
    double maxOfscore = 0;
};

struct TempPair {
    QString pname;
    QString fname;
};

struct TempRow {
    QString imgPname;
    QString imgFname;
    QString pname;
    QString fname;
    double score = 0;
};

struct DistributionRow {
    QString filename;
    double Ln = 0, Ls = 0, Lss = 0;
    double Rn = 0, Rs = 0, Rss = 0;
};

// Every column of one row of table aspects.
struct AspectRow {
    QString aspect;
    QString aspect_letter;
    QString cell_type;
    QString pattern;
    Long show_n_spots = 0;
    bool all_green = false;
    QString model_fname;
    bool dorsal_midline = false;
    Long adjust_extract = 0;
    bool no_order = false;
    bool left_right = false;
    Long morphan_code = 0;
    double scale_special = 0, scale_mid = 0, scale_overspill = 0, scale_mag = 0;
    double scale_edge = 0, scale_stiff = 0, scale_twist = 0, scale_thin = 0;
    Long from_r = 0, to_r = 0, step_r = 0;
    Long from_theta_deg = 0, to_theta_deg = 0, step_theta_deg = 0;
    double sigmax_ratio = 0;
    double sigmay = 0;
    bool merged_only = false;
};

struct StatsRow {
    QString aspect;
    QString algy_letter;
    double rmu_match = 0;
    double sigma_match = 0;
    double rmu_nonmatch = 0;
    double sigma_nonmatch = 0;
    double p = 0;
};

// One cell with its animal (q_cells_by_no).
struct CellIdRow {
    QString id;
    QString cell;
    Long cell_no = 0;
};

struct ScorelogEntry {
    QString pendingID;
    QString libraryID;
    double score = 0;
    int rank = 0;
    bool standardised = false;
    bool combined = false;
    QDateTime date_time;
};

// One row of SYSTEM_overall_ranks.
struct RankPercent {
    int rank = 0;
    Single percent = 0;
};

}  // namespace tavrin
