#pragma once
// Metafiles (EMF, WMF, PICT) carry PNG and JPEG pictures of their own; the metafile reader hands
// them to whatever raster decoder the program installs. This installs the picture gate of this
// component, so those pictures are decoded under the same rules as the document's own.

namespace penloom::page_setup {

// Installs the picture gate as the metafile reader's raster decoder. Call once at start-up.
void install_metafile_picture_decoder() noexcept;

}  // namespace penloom::page_setup
