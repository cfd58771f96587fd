#pragma once
// The assessment of what a mislabelled media part really holds: header probe, stream extent,
// TIFF directory walk, decode estimate and a trial decode, all charged to the alternate image
// budget.

#include <optional>
#include <string>

#include "penloom/validate/report.hpp"
#include "picture_probes.hpp"

namespace penloom::validate {

struct AlternateAssessment {
  enum class Grade {
    Sound,      // a well-formed picture of another format: the mismatch is a warning
    Unsound,    // not a picture that holds together: the mismatch keeps its error grade
    Bounded,    // a validator bound stopped the assessment: the mismatch is not graded
    Suspended,  // a TIFF walk waits for the budget left after all other media parts
  };
  Grade grade = Grade::Unsound;
  std::string bound;
  std::optional<TiffWalk> walk;
};

// `format` is a picture codec format code (0 PNG to 5 BMP).
AlternateAssessment assess_alternate_image(int format, PictureBytes bytes, AlternateImageBudget& budget,
                                           const std::string& part, ReportBuilder& report);
AlternateAssessment resume_alternate_tiff(TiffWalk walk, AlternateImageBudget& budget, const std::string& part,
                                          ReportBuilder& report);

}  // namespace penloom::validate
