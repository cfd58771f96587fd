#pragma once
// What a read document keeps of its settings part for the writers, and the mail merge carry-over.
//
// The shared model holds only some settings. The reader keeps the settings part as stored under
// `kKeptSettingsOrig` when it holds more than the model carries back (always when it has a
// `w:mailMerge`), and then also the part's relationships under `kKeptSettingsMailMergeRels`, as
// a relationships document that `write_kept_settings_rels` builds.
//
// On save, the package writer:
//   1. calls `docx_carry_mail_merge` with the document's kept data and the settings part's
//      relationships under construction: it gives the `w:mailMerge` element to place in the
//      written settings part (or nothing to carry), adding the external data and header source
//      relationships it names to those relationships;
//   2. writes the settings part;
//   3. calls `docx_settings_relationships` on the written part, which gives the relationships to
//      store, with the mail merge types in the flavour (transitional or Strict) of the part's root.
// Only external mail merge sources are carried: anything the carry-over cannot vouch for is a
// `MailMerge` error, and the writer decides whether that stops the save. Every read is bounded
// (1024 relationships, 1 MiB of relationships text).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loom/base/result.hpp"
#include "loom/docx/package.hpp"
#include "loom/wordmodel/document.hpp"
#include "loom/xml/tree.hpp"
#include "relationships.hpp"

namespace loom::docx {

inline constexpr std::string_view kKeptSettingsOrig = "penloom:settings.orig";
inline constexpr std::string_view kKeptSettingsMailMergeRels = "penloom:settings.mailMerge.rels";
// A settings part has a handful of relationships (template, data and header source); more is
// not a settings part worth keeping.
inline constexpr std::size_t kMaxKeptSettingsRels = 1024;
inline constexpr std::size_t kMaxKeptSettingsRelsBytes = 1'048'576;

// The relationships document of the kept settings part ("Relationships" with one "Relationship"
// per entry, in order), or LimitExceeded.
Result<std::string, DocxError> write_kept_settings_rels(std::span<const PartRels::Entry> rels);

// The `w:mailMerge` element to write, nothing when there is nothing to carry, or a MailMerge
// error. Relationships it needs are added to `settings_rels` (an identical one is reused); a
// refusal leaves the ones already added.
Result<std::optional<std::string>, DocxError> docx_carry_mail_merge(const wordmodel::KeptData& kept,
                                                                    PartRels& settings_rels);

// The relationships of a written settings part: the mail merge source types follow the flavour
// of the part's root namespace; everything else is taken over unchanged.
Result<PartRels, DocxError> docx_settings_relationships(std::string_view settings_xml, const PartRels& rels);

// True when the settings part holds something the shared model's settings would not carry back
// into a written settings part (so the reader keeps it whole).
bool docx_settings_beyond_model(xml::XmlElement root);
bool docx_settings_beyond_model(std::span<const uint8_t> bytes);

}  // namespace loom::docx
