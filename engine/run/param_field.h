#pragma once

// The six parameter fields that a generation run reads from its host.
enum TParamField { pfPercentA, pfPercentC, pfPercentG, pfPercentT, pfLength, pfCount };
