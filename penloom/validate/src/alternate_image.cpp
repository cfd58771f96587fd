#include "alternate_image.hpp"

#include <algorithm>

#include "loom/image_codecs/picture.hpp"

namespace penloom::validate {

namespace {

namespace ic = loom::image_codecs;
using Grade = AlternateAssessment::Grade;

// The header inspection costs at least this much, and a TIFF walk is only started when the
// picture's allowance still holds it.
constexpr std::uint64_t kHeaderInspectionMinimum = 8192;
constexpr std::uint64_t kJpegInspectionFactor = 4;
constexpr std::uint64_t kOtherInspectionFactor = 2;
constexpr std::uint64_t kTiffWalkReserve = 8192;
// A trial decode never builds a picture beyond these, whatever the budget left.
constexpr std::uint64_t kTrialMaxPixels = 67'108'864;
constexpr std::uint64_t kTrialMaxAlloc = 268'435'456;
constexpr std::uint32_t kTrialMaxSide = 65'535;

constexpr char kBudgetBound[] = "alternate image decode budget";
constexpr char kInspectionBound[] = "alternate image header inspection limit";
constexpr char kPngLimitBound[] = "PNG decoder byte limit";

AlternateAssessment graded(Grade g) { return {g, {}, std::nullopt}; }
AlternateAssessment bounded(std::string text) { return {Grade::Bounded, std::move(text), std::nullopt}; }

ic::DecodeLimits trial_limits(const AlternateImageBudget& budget) {
  ic::DecodeLimits limits;
  limits.max_pixels = kTrialMaxPixels;
  limits.max_alloc = std::min(kTrialMaxAlloc, std::max(budget.picture, kHeaderInspectionMinimum));
  limits.max_width = kTrialMaxSide;
  limits.max_height = kTrialMaxSide;
  return limits;
}

AlternateAssessment decode_outcome(int format, const ic::CodecResult<ic::ImageBuffer>& decoded) {
  if (decoded) return graded(Grade::Sound);
  if (decoded.error().kind == ic::CodecError::Kind::LimitExceeded) {
    return bounded(format == kPictureFormatPng ? kPngLimitBound : kBudgetBound);
  }
  return graded(Grade::Unsound);
}

void declined_note(ReportBuilder& report, const std::string& part, std::string_view reason) {
  report.add_coverage_note("MEDIA-MAGIC: pixels in " + part + " were not assessed because the codec declined the layout (" +
                           std::string(reason) + ")");
}

// The pages of a completed walk: each is estimated, checked for an assessable strip layout and
// decoded on trial.
AlternateAssessment assess_tiff_pages(const TiffWalkCompleted& done, AlternateImageBudget& budget,
                                      const std::string& part, ReportBuilder& report) {
  for (std::size_t i = 0; i < done.pages.size(); ++i) {
    const auto page = read_tiff_page(done.data, done.pages[i]);
    if (!page || page->width == 0 || page->height == 0) return graded(Grade::Unsound);
    if (page->compression == 7) {
      const TiffJpegLayout layout = check_tiff_jpeg_layout(done.data, *page);
      if (layout == TiffJpegLayout::InspectionLimit) return bounded(kInspectionBound);
      if (layout == TiffJpegLayout::Declined) {
        declined_note(report, part, "JPEG strips that do not read as complete streams with their tables");
        continue;
      }
    }
    const DecodeEstimate estimate = estimate_decode_workspace(kPictureFormatTiff, done.data, page->width, page->height, page);
    if (!estimate.ok) return bounded(kInspectionBound);
    if (!budget.charge(estimate.bytes)) return bounded(kBudgetBound);
    const auto decoded = ic::image_decode_tiff_page(done.data, static_cast<std::uint32_t>(i), trial_limits(budget));
    if (const auto outcome = decode_outcome(kPictureFormatTiff, decoded); outcome.grade != Grade::Sound) return outcome;
  }
  return graded(Grade::Sound);
}

AlternateAssessment tiff_outcome(TiffWalkOutcome outcome, AlternateImageBudget& budget, const std::string& part,
                                 ReportBuilder& report) {
  if (auto* done = std::get_if<TiffWalkCompleted>(&outcome)) return assess_tiff_pages(*done, budget, part, report);
  if (auto* cyclic = std::get_if<TiffWalkMalformedOrCyclic>(&outcome)) {
    report.add_coverage_note("MEDIA-MAGIC: TIFF directory assessment stopped at " + part +
                             " because its directories are malformed or cyclic; affected signature mismatches kept "
                             "their Error grade");
    if (cyclic->stop_reason) {
      report.add_coverage_note("MEDIA-MAGIC: TIFF directory traversal at " + part + " also reached a validator bound (" +
                               *cyclic->stop_reason + "); unexplored branches were not examined");
    }
    report.mark_incomplete();
    return graded(Grade::Unsound);
  }
  if (auto* stopped = std::get_if<TiffWalkBounded>(&outcome)) return bounded(stopped->stop_reason);
  if (auto* suspended = std::get_if<TiffWalkSuspended>(&outcome)) {
    return {Grade::Suspended, {}, std::move(suspended->walk)};
  }
  return graded(Grade::Unsound);
}

}  // namespace

AlternateAssessment assess_alternate_image(int format, PictureBytes bytes, AlternateImageBudget& budget,
                                           const std::string& part, ReportBuilder& report) {
  // A header that declares more than the codecs ever build is beyond the budget, not broken.
  if (const auto probe = ic::image_probe_dimensions(bytes); !probe) {
    return probe.error().kind == ic::CodecError::Kind::LimitExceeded ? bounded(kBudgetBound) : graded(Grade::Unsound);
  }
  const PictureBytes stream = bytes.first(picture_stream_extent(format, bytes));
  const std::uint64_t factor = format == kPictureFormatJpeg ? kJpegInspectionFactor : kOtherInspectionFactor;
  const std::uint64_t inspection =
      stream.size() > kHeaderInspectionMinimum / factor ? factor * stream.size() : kHeaderInspectionMinimum;
  if (!budget.charge(inspection)) return bounded(kBudgetBound);
  if (format == kPictureFormatTiff) {
    if (budget.picture < kTiffWalkReserve) return bounded(kBudgetBound);
    return tiff_outcome(tiff_walk_start(stream, budget), budget, part, report);
  }
  if (const auto reason = declined_layout_reason(format, stream)) {
    declined_note(report, part, *reason);
    return graded(Grade::Sound);
  }
  const auto size = ic::image_probe_dimensions(stream);
  if (!size) {
    return size.error().kind == ic::CodecError::Kind::LimitExceeded ? bounded(kBudgetBound) : graded(Grade::Unsound);
  }
  const DecodeEstimate estimate = estimate_decode_workspace(format, stream, size->width, size->height, std::nullopt);
  if (!estimate.ok) return bounded(kInspectionBound);
  if (!budget.charge(estimate.bytes)) return bounded(kBudgetBound);
  return decode_outcome(format, ic::image_decode_by_format(static_cast<ic::ImageFormat>(format), stream, trial_limits(budget)));
}

AlternateAssessment resume_alternate_tiff(TiffWalk walk, AlternateImageBudget& budget, const std::string& part,
                                          ReportBuilder& report) {
  return tiff_outcome(tiff_walk_resume(std::move(walk), budget), budget, part, report);
}

}  // namespace penloom::validate
