/*
 * For each flank picture, repeats the program's extraction in memory: the grey extract goes into
 * one SharedState, which is prepared and analysed with a filter bank built once up front. It then
 * makes the features that Comparisons asks for and reads each one back through its own reader. New
 * style encodes and decodes a compnew extract; old style writes a fingerprint file to a temporary
 * folder and loads its block grid; keys pass the PGM through the key-point finder and the key-file
 * parser. The state and workspace are reused, so each picture overwrites what the previous one
 * left. Per-picture counts are summed and divided at the end.
 */
#include "flank_features.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include "cpu_clock.h"
#include "outside/makekeys/gray_image.h"
#include "outside/makekeys/key_file_writer.h"
#include "outside/makekeys/sift_keys.h"
#include "outside/pairscanx/fingerprint_loader.h"
#include "outside/pairscanx/scan_run.h"
#include "pattern/compnew_file.h"
#include "pattern/edge_distance.h"
#include "pattern/extract_bytes.h"
#include "pattern/extract_processing.h"
#include "pattern/fingerprint_request.h"
#include "pattern/key_file.h"
#include "pattern/liquid_fill.h"
#include "pattern/pattern_workspace.h"
#include "pattern/seed_triangles.h"
#include "pattern/spot_dilation.h"
#include "pattern/spot_edits.h"
#include "pattern/spot_stage.h"
#include "pattern/window_logic/pattern_window.h"
#include "shared/helpers/string_to_bytes.h"

namespace tavrin::bench {

namespace {

[[noreturn]] void fail(const QString& why) { throw std::runtime_error(why.toStdString()); }

// The accepted extract as the extraction window leaves it: no mask painted.
void put_extract(const FlankPicture& p, SharedState& state) {
    // Every RGB plane gets the rounded grey value, so all three colour planes are identical.
    Extract& ex = state.extract;
    ex.values = p.grey;
    for (auto& plane : ex.rgb)
        for (int r = 1; r <= kGridSize; ++r)
            for (int c = 1; c <= kGridSize; ++c) plane(r, c) = Integer(std::lround(p.grey(r, c)));
    ex.mask.fill(0);
    ex.has_mask = false;
    ex.accepted = true;
    // Every cell starts at kFarDistance before edge_distance_map, so no distances from the
    // previous picture remain.
    state.distance_map.fill(kFarDistance);
    edge_distance_map(state);
}

// The spot tools as they open: the stage at the default depth, the first
// min(count, show_n_spots) spots counted, seeds placed and the spots dilated.
int counted_spots_and_seeds(SharedState& state, std::optional<DilationImages>& dilation) {
    // Seed exclusions and the seed-set count are cleared so each picture starts without the
    // previous picture's seeds.
    clear_seed_exclusions(state.spot_table);
    state.seed_sets.seed_set_count = 0;
    LiquidFill fill;
    const Settings& s = state.settings;
    // The default depth is clamped into kAvgDepthMin..kAvgDepthMax. A new LiquidFill per picture
    // means no basins are carried over.
    run_spot_stage(state, std::clamp(int(s.avg_depth_default), kAvgDepthMin, kAvgDepthMax), fill);
    // With 57 spots and show_n_spots 40, v is 40; with 25 spots, v is 25.
    const int v = std::min(int(state.spot_table.spot_count), int(s.show_n_spots));
    place_seeds(state.spot_table, v, int(s.show_n_spots), state.border_width, state.seed_sets);
    dilation = dilate_spots(state.spot_table, v, dilation_radius(s.dilate_proportion, v));
    return v;
}

void add_compnew(SharedState& state, const QString& name, int v, const std::optional<DilationImages>& dilation,
                 FlankFeatures& out) {
    const Settings& s = state.settings;
    // Used when dilation is empty, for instance when the spot tools do not open and v stays 0.
    const DilationImages blank{};
    CompnewExtract written =
        build_compnew(block_means(state.fft_input, state.response_map, state.extract.mask, s.use_cell),
                      state.spot_table, v, state.seed_sets, dilation ? *dilation : blank, out.two_maps);
    CompnewExtract read;
    QString error;
    // Round trip: encode, decode, then add to the set. A failure at any step throws, and error
    // text comes only from the decode.
    if (!decode_compnew(encode_compnew(written), out.two_maps, read, error) ||
        !add_compnew_extract(read, out.two_maps, name, out.compnew))
        fail(QStringLiteral("the compnew extract of %1 does not read back: %2").arg(name, error));
    // These are sums here; make_flank_features divides them by the picture count.
    out.mean_spots += double(read.spots.size());
    out.mean_seed_sets += double(read.seeds.size());
    if (read.seeds.empty()) ++out.without_seeds;
}

// Written by the fingerprint writer and loaded as pairscanx loads it.
void add_grid(const SharedState& state, const QString& folder, const QString& name, FlankFeatures& out) {
    const QString path = folder + u'/' + name;
    const auto cell = string_to_bytes(name), file = string_to_bytes(path);
    if (!cell || !file) fail(QStringLiteral("the fingerprint name %1 is too long").arg(path));
    // Only -1 counts as written; any other result is reported as the error number.
    const Long result = request_fingerprint(
        *cell, *file, fingerprint_image(state.fft_input, state.response_map, state.extract.mask, state.settings.use_cell));
    if (result != -1) fail(QStringLiteral("the fingerprint of %1 was not written, error %2").arg(name).arg(result));
    pairscanx::BlockSource src;
    std::string error;
    if (!pairscanx::load_fingerprint_blocks(path.toStdString(), src, error))
        fail(QStringLiteral("the fingerprint of %1 does not read back: %2").arg(name, QString::fromStdString(error)));
    // The last argument grows with the larger pooling side: with coarse_range 4, pool 2,
    // fine_range 3 and part_range 2 it is 4*2+3+2 = 13.
    const int pool = std::max(src.pool_rows, src.pool_cols);
    const pairscanx::ScanSettings& s = out.scan;
    // Overwritten for each picture, so the last picture's pool sizes are the ones kept.
    out.pool_rows = src.pool_rows;
    out.pool_cols = src.pool_cols;
    out.grids.push_back(pairscanx::prepare_grid(src.blocks, src.rows, src.cols, src.pool_rows, src.pool_cols,
                                                s.coarse_range, s.coarse_range * pool + s.fine_range + s.part_range));
}

// anim.pgm through the key-point generator into the key-file text, and that text read
// as the comparison reads key files.
void add_keys(const SharedState& state, const QString& name, FlankFeatures& out) {
    // The key points come from the same PGM bytes that write_pictures saves as the detrended
    // image, parsed from memory rather than from a file.
    const std::vector<Byte> pgm = pgm_bytes(state.fft_input);
    makekeys::GrayImage image;
    std::string error;
    if (!makekeys::parse_pgm(std::string(pgm.begin(), pgm.end()), image, error))
        fail(QStringLiteral("anim.pgm of %1 does not read: %2").arg(name, QString::fromStdString(error)));
    std::ostringstream text;
    makekeys::write_key_file(text, makekeys::find_sift_keys(image));
    KeyFile file;
    QString why;
    if (!parse_key_file(text.str(), file, why)) fail(QStringLiteral("the key file of %1 does not read: %2").arg(name, why));
    out.keys.push_back(sift_extract(name, file));
    out.mean_keys += double(file.keys.size());
}

// What the pipeline made of one extract, to look at: the detrended extract and the
// response map as PGM, and the counted spots as text.
void write_pictures(const SharedState& state, const QString& folder, const QString& name, int v) {
    auto save = [&](const QString& file, const QByteArray& bytes) {
        QFile f(folder + u'/' + file);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            fail(QStringLiteral("cannot write ") + f.fileName());
    };
    auto pgm = [](const std::vector<Byte>& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); };
    save(name + QStringLiteral("_detrended.pgm"), pgm(pgm_bytes(state.fft_input)));
    // The response map is copied cell by cell into a double grid for pgm_bytes.
    Grid<double> response(kGridSize, kGridSize);
    for (int r = 1; r <= kGridSize; ++r)
        for (int c = 1; c <= kGridSize; ++c) response(r, c) = state.response_map(r, c);
    save(name + QStringLiteral("_response.pgm"), pgm(pgm_bytes(response)));
    QByteArray text;
    const SpotTable& t = state.spot_table;
    // Spots are numbered from 1, and only the first v are written.
    for (int k = 1; k <= v; ++k)
        text += QByteArray::number(k) + " row " + QByteArray::number(t[k].row, 'f', 1) + " col " +
                QByteArray::number(t[k].col, 'f', 1) + " type " + QByteArray::number(t[k].type) + " score " +
                QByteArray::number(t[k].score, 'f', 1) + '\n';
    save(name + QStringLiteral("_spots.txt"), text);
}

}  // namespace

void make_flank_features(const std::vector<FlankPicture>& pictures, const FlankProject& project,
                         const Comparisons& which, FlankFeatures& out) {
    // Thread CPU time covers making the filter bank and every picture.
    const double start = cpu_seconds();
    auto state = std::make_unique<SharedState>();
    state->settings = project.settings;
    state->algy_letters = project.letters;
    state->border_width = 12;  // as the extraction run sets it at its Start press
    auto ws = std::make_unique<PatternWorkspace>();
    rebuild_filter_bank(*ws, state->settings);
    // Decided once from the project settings; add_compnew encodes and decodes with it.
    out.two_maps = is_two_map_pattern(state->settings.pattern, state->settings.all_green);
    const bool spot_tools = opens_spot_tools(project.letters, state->settings.show_n_spots);
    // The fingerprints exist only while prints lives; each one is loaded straight after writing.
    // The folder is checked only when old_style needs it.
    QTemporaryDir prints;
    if (which.old_style && !prints.isValid()) fail(QStringLiteral("cannot make a temporary folder"));
    if (!which.pictures.isEmpty() && !QDir().mkpath(which.pictures))
        fail(QStringLiteral("cannot make the folder ") + which.pictures);

    for (const FlankPicture& p : pictures) {
        put_extract(p, *state);
        prepare_working_extract(*state);
        analyse_working_extract(*state, *ws, nullptr);
        std::optional<DilationImages> dilation;
        // The spots feed the new style only.
        const int v = spot_tools && which.new_style ? counted_spots_and_seeds(*state, dilation) : 0;
        if (!which.pictures.isEmpty()) write_pictures(*state, which.pictures, p.name, v);
        if (which.new_style) add_compnew(*state, p.name, v, dilation, out);
        if (which.old_style) add_grid(*state, prints.path(), p.name, out);
        if (which.keys) add_keys(*state, p.name, out);
    }
    const double n = double(pictures.size());
    out.mean_spots /= n;
    out.mean_seed_sets /= n;
    out.mean_keys /= n;
    out.seconds = cpu_seconds() - start;
}

}  // namespace tavrin::bench
