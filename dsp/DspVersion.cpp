// Placeholder translation unit so the model library exists before its first stage lands.
namespace j294 { int dspLibraryVersion() noexcept { return 1; } }
