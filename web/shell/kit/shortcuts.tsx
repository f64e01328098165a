import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';

/** One registered keyboard shortcut. */
export interface Shortcut {
  /** "<section>:<keys>"; the registry holds one entry per id. */
  id: string;
  /** Combo text: one step such as "mod+k", or two steps joined by a blank such as "g c". */
  keys: string;
  label: string;
  section: string;
  /** Fires also while the user types in a field. */
  global: boolean;
  run: () => void;
}

export interface ShortcutContextValue {
  list: () => Shortcut[];
  add: (shortcut: Shortcut) => () => void;
  version: number;
}

const ShortcutContext = createContext<ShortcutContextValue | null>(null);

/** How long the first step of a sequence waits for the second. */
export const SEQUENCE_WINDOW_MS = 1200;

function platformName(): string {
  if (typeof navigator === 'undefined') return '';
  const data = (navigator as Navigator & { userAgentData?: { platform?: string } }).userAgentData;
  return navigator.platform || data?.platform || '';
}

/** Only decides how `mod` is shown. */
export const isMac = /mac/i.test(platformName());

function keyName(part: string, mac: boolean): string {
  switch (part) {
    case 'mod':
      return mac ? '⌘' : 'Ctrl';
    case 'shift':
      return 'Shift';
    case 'alt':
      return 'Alt';
    case 'escape':
      return 'Esc';
    case 'enter':
      return 'Enter';
    default:
      return part.length === 1 ? part.toUpperCase() : part.charAt(0).toUpperCase() + part.slice(1);
  }
}

/** The texts shown for a combo, one per step: "mod+k" is Ctrl+K (⌘+K on a Mac), "g c" is G and C. */
export function formatKeys(keys: string, mac: boolean = isMac): string[] {
  return keys
    .split(' ')
    .filter((step) => step !== '')
    .map((step) =>
      step
        .split('+')
        .map((part) => keyName(part, mac))
        .join('+'),
    );
}

type KeyLike = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>;

/** The combo text of one key press. */
export function normalizeKey(event: KeyLike): string {
  const raw = event.key ?? '';
  let key = raw.length === 1 ? raw.toLowerCase() : raw.toLowerCase().replace('arrow', '');
  // Shift with a digit-row key names the digit, whatever character the layout produces.
  const digit = event.shiftKey ? /^Digit([0-9])$/.exec(event.code ?? '') : null;
  if (digit?.[1]) key = digit[1];
  const parts: string[] = [];
  if (event.ctrlKey || event.metaKey) parts.push('mod');
  if (event.altKey) parts.push('alt');
  if (event.shiftKey && (key.length > 1 || /^[a-z]$/.test(key) || digit)) parts.push('shift');
  parts.push(key === ' ' ? 'space' : key);
  return parts.join('+');
}

function isTyping(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName)) return true;
  return (target as HTMLElement).isContentEditable === true || target.closest('[contenteditable]:not([contenteditable="false"])') !== null;
}

export interface ShortcutProviderProps {
  children: ReactNode;
  /** The clock of the sequence window; the page clock unless a test gives one. */
  now?: () => number;
}

/** The shortcut registry and the one window key listener, mounted once around the app. */
export function ShortcutProvider({ children, now = Date.now }: ShortcutProviderProps) {
  const entries = useRef(new Map<string, Shortcut>());
  const pending = useRef<{ step: string; at: number } | null>(null);
  const clock = useRef(now);
  clock.current = now;
  const [version, setVersion] = useState(0);

  const list = useCallback(() => [...entries.current.values()], []);

  const add = useCallback((shortcut: Shortcut) => {
    // Map.set keeps the place of an id that is already stored.
    entries.current.set(shortcut.id, shortcut);
    setVersion((v) => v + 1);
    return () => {
      if (entries.current.get(shortcut.id) !== shortcut) return;
      entries.current.delete(shortcut.id);
      setVersion((v) => v + 1);
    };
  }, []);

  useEffect(() => {
    function onKeyDown(event: KeyboardEvent) {
      if (event.defaultPrevented) return;
      const combo = normalizeKey(event);
      const typing = isTyping(event.target);
      const registered = [...entries.current.values()];
      const at = clock.current();
      const first = pending.current;
      pending.current = null;
      if (first && at - first.at < SEQUENCE_WINDOW_MS) {
        const sequence = registered.find((entry) => entry.keys === `${first.step} ${combo}`);
        if (sequence && !typing) {
          event.preventDefault();
          sequence.run();
          return;
        }
      }
      const single = registered.find((entry) => entry.keys === combo && (!typing || entry.global));
      if (single) {
        event.preventDefault();
        single.run();
        return;
      }
      if (!typing && registered.some((entry) => entry.keys.startsWith(`${combo} `))) {
        pending.current = { step: combo, at };
      }
    }
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);

  const value = useMemo(() => ({ list, add, version }), [list, add, version]);
  return <ShortcutContext.Provider value={value}>{children}</ShortcutContext.Provider>;
}

/** The registered shortcuts in order; redrawn whenever one comes or goes. Empty outside a provider. */
export function useShortcutList(): Shortcut[] {
  const context = useContext(ShortcutContext);
  const version = context?.version ?? 0;
  const list = context?.list;
  // The list function stays the same while the registry changes; the version says when it did.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  return useMemo(() => (list ? list() : []), [list, version]);
}

export interface ShortcutOptions {
  enabled?: boolean;
  global?: boolean;
}

/**
 * Registers a shortcut while the caller is mounted and enabled. The entry
 * always calls the latest `run`; a change of `run` alone does not register again.
 */
export function useShortcut(
  keys: string,
  label: string,
  section: string,
  run: () => void,
  options: ShortcutOptions = {},
): void {
  const add = useContext(ShortcutContext)?.add;
  const latest = useRef(run);
  // Set while the render is committed: a key pressed before the effects run already gets this run.
  useLayoutEffect(() => {
    latest.current = run;
  });
  const enabled = options.enabled !== false;
  const global = options.global === true;
  useEffect(() => {
    if (!add || !enabled) return undefined;
    return add({ id: `${section}:${keys}`, keys, label, section, global, run: () => latest.current() });
  }, [add, keys, label, section, enabled, global]);
}

/** The key chips of a combo, hidden from assistive technology. */
export function Kbd({ keys }: { keys: string }) {
  return (
    <span className="kbd-group" aria-hidden="true">
      {formatKeys(keys).map((text, index) => (
        <kbd key={index}>{text}</kbd>
      ))}
    </span>
  );
}
