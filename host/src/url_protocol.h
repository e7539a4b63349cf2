// Registers the "quillora" URL protocol for the current user, pointing at this executable.
#pragma once

namespace quillora::host {

// Rewrites the three registry values; false on the first failure.
bool RegisterUrlProtocol();

} // namespace quillora::host
