// Speeds up the build and nothing else: every file still includes what it uses.
#pragma once

#include <windows.h>

#include <d3d11_4.h>
#include <d3d12.h>
#include <d3d9.h>
#include <dxgi1_6.h>
#include <wrl/client.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>
