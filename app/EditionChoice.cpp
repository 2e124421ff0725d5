// The one file that knows which edition is being built. It is compiled once
// per edition; everything else is compiled once and asks Edition().
#include "core/Edition.h"

#if defined(VALLUMO_EDITION_GERMAN) == defined(VALLUMO_EDITION_ENGLISH)
#error "Build with exactly one of VALLUMO_EDITION_GERMAN and VALLUMO_EDITION_ENGLISH"
#endif

const TEditionTexts &Edition()
{
#ifdef VALLUMO_EDITION_GERMAN
    return GermanEdition();
#else
    return EnglishEdition();
#endif
}
