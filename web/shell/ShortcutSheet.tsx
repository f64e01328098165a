import { Modal } from './kit/Modal';
import { Kbd, useShortcutList, type Shortcut } from './kit/shortcuts';

const LEADING_SECTIONS = ['Go to', 'Palette', 'Actions'];
const LEADING_KEYS = ['g c', 'g b', 'g p', 'g n', 'g h', 'g a', 'g w'];

/** "Go to", "Palette", "Actions" first, then the others alphabetically. */
export function sheetSectionOrder(names: readonly string[]): string[] {
  const unique = [...new Set(names)];
  const leading = LEADING_SECTIONS.filter((name) => unique.includes(name));
  const rest = unique.filter((name) => !LEADING_SECTIONS.includes(name)).sort((a, b) => a.localeCompare(b));
  return [...leading, ...rest];
}

function rowRank(shortcut: Shortcut): number {
  const index = LEADING_KEYS.indexOf(shortcut.keys);
  return index === -1 ? LEADING_KEYS.length : index;
}

/** Every shortcut that works on the current screen, by section. */
export function ShortcutSheet({ onClose }: { onClose: () => void }) {
  const shortcuts = useShortcutList();
  const sections = sheetSectionOrder(shortcuts.map((s) => s.section));
  return (
    <Modal title="Keyboard shortcuts" width={720} onClose={onClose}>
      <p className="sheet-head small muted">
        Press <Kbd keys="?" /> on any screen to see this list. Keys for the screen you are on are listed too.
      </p>
      <div className="sheet-grid">
        {sections.map((name) => (
          <section key={name} aria-label={name}>
            <h3>{name}</h3>
            <dl>
              {shortcuts
                .filter((s) => s.section === name)
                .sort((a, b) => rowRank(a) - rowRank(b))
                .map((s) => (
                  <div className="sheet-row" key={s.id}>
                    <dt>{s.label}</dt>
                    <dd>
                      <Kbd keys={s.keys} />
                    </dd>
                  </div>
                ))}
            </dl>
          </section>
        ))}
      </div>
    </Modal>
  );
}
