// The picture loader: pictures from the program's bitmap resources, and the three bitmaps
// the translator's mark field shows, which this unit's start-up makes resources.
#pragma once

#include <memory>
#include <string>

#include "platform/rtl/Graphics.h"

namespace translator {

// Loads the program's bitmap resource ResName into Picture's bitmap; raises Exception
// "LoadImageFromRes: Requested image '<name>' couldn't be found!" when there is none.
void LoadImageFromRes(platform::rtl::TPicture& Picture, const std::string& ResName);
// A new picture of the resource, transparent in the colour of its bottom-left pixel.
std::unique_ptr<platform::rtl::TPicture> LoadTransparentPicture(const std::string& ResName);

// Registers "BMP_ACTLIST", "BMP_FORM" and "BMP_FORMDISABLE"; the end takes them back.
void InitImageLoader();
void FinalizeImageLoader();

}  // namespace translator
