/*
 * Turns a DVD stream's two-letter language code into an English name by binary search over a
 * constant table kept sorted by code. The code's two bytes are folded to lower-case letters,
 * joined into a two-character key and looked up. Anything that is not two ASCII letters, or has no
 * table entry, gives an empty string. A compile-time check proves the table's order, so an entry
 * added out of place fails the build instead of quietly breaking the search.
 */
#include "ripper/dvd_language_names.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// One table row. Both views point at string literals, so they stay valid for the program's life
// and the row can live in a constexpr array.
struct Language {
  std::string_view code;
  std::string_view name;
};

// Sorted by code.
constexpr Language kLanguages[] = {
    {"aa", "Afar"},           {"ab", "Abkhazian"},       {"ae", "Avestan"},         {"af", "Afrikaans"},
    {"ak", "Akan"},           {"am", "Amharic"},         {"an", "Aragonese"},       {"ar", "Arabic"},
    {"as", "Assamese"},       {"av", "Avaric"},          {"ay", "Aymara"},          {"az", "Azerbaijani"},
    {"ba", "Bashkir"},        {"be", "Belarusian"},      {"bg", "Bulgarian"},       {"bh", "Bihari"},
    {"bi", "Bislama"},        {"bm", "Bambara"},         {"bn", "Bengali"},         {"bo", "Tibetan"},
    {"br", "Breton"},         {"bs", "Bosnian"},         {"ca", "Catalan"},         {"ce", "Chechen"},
    {"ch", "Chamorro"},       {"co", "Corsican"},        {"cr", "Cree"},            {"cs", "Czech"},
    {"cu", "Church Slavic"},  {"cv", "Chuvash"},         {"cy", "Welsh"},           {"da", "Danish"},
    {"de", "German"},         {"dv", "Divehi"},          {"dz", "Dzongkha"},        {"ee", "Ewe"},
    {"el", "Greek"},          {"en", "English"},         {"eo", "Esperanto"},       {"es", "Spanish"},
    {"et", "Estonian"},       {"eu", "Basque"},          {"fa", "Persian"},         {"ff", "Fulah"},
    {"fi", "Finnish"},        {"fj", "Fijian"},          {"fo", "Faroese"},         {"fr", "French"},
    {"fy", "Frisian"},        {"ga", "Irish"},           {"gd", "Scottish Gaelic"}, {"gl", "Galician"},
    {"gn", "Guarani"},        {"gu", "Gujarati"},        {"gv", "Manx"},            {"ha", "Hausa"},
    {"he", "Hebrew"},         {"hi", "Hindi"},           {"ho", "Hiri Motu"},       {"hr", "Croatian"},
    {"ht", "Haitian"},        {"hu", "Hungarian"},       {"hy", "Armenian"},        {"hz", "Herero"},
    {"ia", "Interlingua"},    {"id", "Indonesian"},      {"ie", "Interlingue"},     {"ig", "Igbo"},
    {"ii", "Sichuan Yi"},     {"ik", "Inupiaq"},         {"in", "Indonesian"},      {"io", "Ido"},
    {"is", "Icelandic"},      {"it", "Italian"},         {"iu", "Inuktitut"},       {"iw", "Hebrew"},
    {"ja", "Japanese"},       {"ji", "Yiddish"},         {"jv", "Javanese"},        {"jw", "Javanese"},
    {"ka", "Georgian"},       {"kg", "Kongo"},           {"ki", "Kikuyu"},          {"kj", "Kuanyama"},
    {"kk", "Kazakh"},         {"kl", "Greenlandic"},     {"km", "Khmer"},           {"kn", "Kannada"},
    {"ko", "Korean"},         {"kr", "Kanuri"},          {"ks", "Kashmiri"},        {"ku", "Kurdish"},
    {"kv", "Komi"},           {"kw", "Cornish"},         {"ky", "Kyrgyz"},          {"la", "Latin"},
    {"lb", "Luxembourgish"},  {"lg", "Ganda"},           {"li", "Limburgish"},      {"ln", "Lingala"},
    {"lo", "Lao"},            {"lt", "Lithuanian"},      {"lu", "Luba-Katanga"},    {"lv", "Latvian"},
    {"mg", "Malagasy"},       {"mh", "Marshallese"},     {"mi", "Maori"},           {"mk", "Macedonian"},
    {"ml", "Malayalam"},      {"mn", "Mongolian"},       {"mo", "Moldavian"},       {"mr", "Marathi"},
    {"ms", "Malay"},          {"mt", "Maltese"},         {"my", "Burmese"},         {"na", "Nauru"},
    {"nb", "Norwegian Bokmål"}, {"nd", "North Ndebele"}, {"ne", "Nepali"},          {"ng", "Ndonga"},
    {"nl", "Dutch"},          {"nn", "Norwegian Nynorsk"}, {"no", "Norwegian"},     {"nr", "South Ndebele"},
    {"nv", "Navajo"},         {"ny", "Chichewa"},        {"oc", "Occitan"},         {"oj", "Ojibwa"},
    {"om", "Oromo"},          {"or", "Oriya"},           {"os", "Ossetian"},        {"pa", "Punjabi"},
    {"pi", "Pali"},           {"pl", "Polish"},          {"ps", "Pashto"},          {"pt", "Portuguese"},
    {"qu", "Quechua"},        {"rm", "Romansh"},         {"rn", "Rundi"},           {"ro", "Romanian"},
    {"ru", "Russian"},        {"rw", "Kinyarwanda"},     {"sa", "Sanskrit"},        {"sc", "Sardinian"},
    {"sd", "Sindhi"},         {"se", "Northern Sami"},   {"sg", "Sango"},           {"sh", "Serbo-Croatian"},
    {"si", "Sinhala"},        {"sk", "Slovak"},          {"sl", "Slovenian"},       {"sm", "Samoan"},
    {"sn", "Shona"},          {"so", "Somali"},          {"sq", "Albanian"},        {"sr", "Serbian"},
    {"ss", "Swati"},          {"st", "Southern Sotho"},  {"su", "Sundanese"},       {"sv", "Swedish"},
    {"sw", "Swahili"},        {"ta", "Tamil"},           {"te", "Telugu"},          {"tg", "Tajik"},
    {"th", "Thai"},           {"ti", "Tigrinya"},        {"tk", "Turkmen"},         {"tl", "Tagalog"},
    {"tn", "Tswana"},         {"to", "Tongan"},          {"tr", "Turkish"},         {"ts", "Tsonga"},
    {"tt", "Tatar"},          {"tw", "Twi"},             {"ty", "Tahitian"},        {"ug", "Uyghur"},
    {"uk", "Ukrainian"},      {"ur", "Urdu"},            {"uz", "Uzbek"},           {"ve", "Venda"},
    {"vi", "Vietnamese"},     {"vo", "Volapük"},         {"wa", "Walloon"},         {"wo", "Wolof"},
    {"xh", "Xhosa"},          {"yi", "Yiddish"},         {"yo", "Yoruba"},          {"za", "Zhuang"},
    {"zh", "Chinese"},        {"zu", "Zulu"},
};

// Requires each code to be strictly greater than the one before, so a duplicate code fails the
// check as surely as a misplaced one.
constexpr bool IsSorted() {
  for (std::size_t i = 1; i < std::size(kLanguages); ++i)
    if (!(kLanguages[i - 1].code < kLanguages[i].code)) return false;
  return true;
}
static_assert(IsSorted(), "the language table is searched by halving");

// Folds an ASCII letter to lower case and returns 0 for every other byte, including bytes above
// 0x7F, which the caller takes as a rejection.
char LowerLetter(BYTE c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') return static_cast<char>(c);
  return 0;
}

}  // namespace

// The high byte holds the first letter and the low byte the second: 0x656E gives 'e','n' and so
// "English", and 0x454E (upper case "EN") gives the same name.
std::string DvdLanguageName(WORD code) {
  const char first = LowerLetter(static_cast<BYTE>(code >> 8));
  const char second = LowerLetter(static_cast<BYTE>(code & 0xFF));
  // A zero code, or a digit or punctuation byte in either half, ends here with an empty name.
  if (!first || !second) return {};
  const char letters[2] = {first, second};
  const std::string_view key(letters, 2);
  // lower_bound finds the first row whose code is not less than the key, halving the table at each
  // step.
  auto it = std::lower_bound(std::begin(kLanguages), std::end(kLanguages), key,
                             [](const Language& l, std::string_view k) { return l.code < k; });
  // An unknown key lands on the next code in order or past the end: "xx" lands on "yi", so the
  // exact match is checked before the name is used.
  if (it == std::end(kLanguages) || it->code != key) return {};
  // Copies the name, since the caller gets an owning string while the table holds only views.
  return std::string(it->name);
}
