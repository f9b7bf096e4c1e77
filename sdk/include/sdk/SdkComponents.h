#pragma once

namespace Korvel {

// Registers the SDK's content types (settings asset and components) with the
// engine; the program calls it once before loading content.
void RegisterSdkComponents();

}  // namespace Korvel
