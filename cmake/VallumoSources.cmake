# The program's sources, by library, each compiled once for both editions; the
# edition choice (app/EditionChoice.cpp) is the only source built per edition.

# Logic without widgets: rate table, numbers, catalogue, downloads, banner.
set(VALLUMO_CORE_SOURCES
    core/Edition.cpp core/Edition.h
    data/U_Data.cpp data/U_Data.h data/U_CurrencyNames.h
    core/U_Errors.cpp core/U_Errors.h
    core/U_Format.cpp core/U_Format.h
    core/U_Integer.cpp core/U_Integer.h
    core/U_DateTime.cpp core/U_DateTime.h
    core/U_Rates.cpp core/U_Rates.h
    core/TConverter.cpp core/TConverter.h
    core/U_LocalFile.cpp core/U_LocalFile.h
    core/U_WorldRates.cpp core/U_WorldRates.h
    controls/U_AmountText.cpp controls/U_AmountText.h
    controls/TTypedSearch.cpp controls/TTypedSearch.h
    online/CMSysUtils.cpp online/CMSysUtils.h
    online/U_CurlLibrary.cpp online/U_CurlLibrary.h
    online/U_HttpFetch.cpp online/U_HttpFetch.h
    core/U_DataFiles.cpp core/U_DataFiles.h
    online/U_RateFeed.cpp online/U_RateFeed.h
    online/U_Refresh.cpp online/U_Refresh.h
    online/U_PngReader.cpp online/U_PngReader.h
    online/U_banner.cpp online/U_banner.h
    about/U_Hyperlink.cpp about/U_Hyperlink.h
)

# The windows and controls, and the edge where errors become message boxes.
set(VALLUMO_GUI_SOURCES
    main/F_Main.cpp main/F_Main.h main/F_MainLayout.cpp
    controls/U_Dialogs.cpp controls/U_Dialogs.h
    controls/U_Pictures.cpp controls/U_Pictures.h controls/U_PictureData.h
    controls/U_Fonts.h
    app/U_Application.cpp app/U_Application.h
    app/U_SessionBus.cpp app/U_SessionBus.h
    controls/TAmountEdit.cpp controls/TAmountEdit.h
    controls/TSpinButton.cpp controls/TSpinButton.h
    controls/TCurrencyPicker.cpp controls/TCurrencyPicker.h
    controls/TPickerDelegate.cpp controls/TPickerDelegate.h
    controls/TPickerModel.cpp controls/TPickerModel.h
    controls/TPickerStyle.cpp controls/TPickerStyle.h
    controls/TImage.cpp controls/TImage.h
    controls/U_Accessible.cpp controls/U_Accessible.h
    about/Unit3.cpp about/Unit3.h
)

# Pictures built into the program (drawn by tools/make_pictures.cpp), each
# with its "@2x" twin for screens at 200 %. The build packs their pixels into
# the program (tools/pack_pictures.cpp).
set(VALLUMO_PICTURE_NAMES
    coins/coin_eur coins/coin_usd coins/coin_jpy coins/coin_gbp coins/coin_plain
    coins/coin_neutral
    banner_frame banner_placeholder logo_mark logo
    icon_16 icon_24 icon_32 icon_48)
set(VALLUMO_PICTURES)
foreach(picture ${VALLUMO_PICTURE_NAMES})
    list(APPEND VALLUMO_PICTURES resources/${picture}.png resources/${picture}@2x.png)
endforeach()

# The program icon in the sizes of the desktop's icon theme (installed, not
# built in).
set(VALLUMO_THEME_ICON_SIZES 16 24 32 48 64 128 256)
