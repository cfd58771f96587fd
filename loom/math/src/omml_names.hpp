#pragma once
// The element names the Office Math reader acts on, looked up once per element.

#include <cstdint>
#include <string_view>

namespace loom::math::omml {

enum class E : uint8_t {
  unknown,
  // content
  m_r, w_r, m_f, m_sSup, m_sSub, m_sSubSup, m_sPre, m_rad, m_nary, m_d, m_func, m_limLow, m_limUpp,
  m_acc, m_bar, m_borderBox, m_box, m_groupChr, m_eqArr, m_m, m_phant,
  // transparent
  m_oMath, w_ins, w_moveTo, w_dir, w_bdo, w_smartTag, w_customXml, w_hyperlink, w_fldSimple, w_sdt,
  w_sdtContent, mc_AlternateContent, mc_Choice, mc_Fallback,
  // arguments
  m_e, m_num, m_den, m_sub, m_sup, m_deg, m_fName, m_lim,
  // property containers and properties
  m_fPr, m_type, m_radPr, m_degHide, m_naryPr, m_chr, m_limLoc, m_grow, m_subHide, m_supHide, m_dPr,
  m_begChr, m_endChr, m_sepChr, m_shp, m_accPr, m_barPr, m_pos, m_borderBoxPr, m_hideTop, m_hideBot,
  m_hideLeft, m_hideRight, m_strikeH, m_strikeV, m_strikeBLTR, m_strikeTLBR, m_groupChrPr, m_phantPr,
  m_show, m_zeroWid, m_zeroAsc, m_zeroDesc, m_mPr, m_mcs, m_mc, m_mcPr, m_mcJc, m_count, m_mr,
  // runs
  m_rPr, w_rPr, a_rPr, m_t, w_t, w_tab, w_noBreakHyphen, w_sym, m_sty, m_scr, m_nor, m_lit, m_brk,
  w_sz, w_color, w_rFonts, w_b, w_i, a_solidFill, a_srgbClr, a_latin,
  // paragraphs and settings
  m_oMathPara, m_oMathParaPr, m_jc, m_mathPr, m_brkBin, m_brkBinSub, m_wrapIndent, m_wrapRight,
  count_
};

E element_id(std::string_view qualified_name);

}  // namespace loom::math::omml
