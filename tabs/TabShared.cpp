#include "tabs/TabShared.h"

#include "engine/engine.h"
#include "engine/picker.h"
#include "engine/tabshared.h"
#include "engine/textutil.h"
#include "widgets/text8.h"

#include <QLineEdit>

namespace qv {

std::string CurrentFileName(const FileListView& list) {
    const int index = list.ItemIndex();
    if (index < 0 || index >= list.Count()) return {};
    return AddBackslash(list.Directory()) + list.Entry(index);
}

void SuggestOutputName(const FileListView& list, std::string& basedOn, QLineEdit* output,
                       const std::string& extension, const std::string& prefix) {
    const std::string proposal =
        DeriveOutputName(list.Directory(), CurrentFileName(list), basedOn, ToText8(output->text()),
                         extension, prefix, PlatformKind);
    output->setText(FromText8(proposal));
}

} // namespace qv
