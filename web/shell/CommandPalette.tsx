import { Fragment, useEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { useNavigate } from 'react-router';
import { useApp } from '../engine/app-state';
import type { SearchHit } from '../engine/types';
import { IconSearch } from './kit/icons';
import { paletteRows } from './paletteRows';
import { Kbd, useShortcutList } from './kit/shortcuts';
import { useEscapeLayer } from './kit/layers';

/** Pause in typing before the engine is asked. */
export const SEARCH_DEBOUNCE_MS = 140;
const MIN_QUERY = 2;

export interface CommandPaletteProps {
  open: boolean;
  initial?: string;
  onClose: () => void;
}

/** Search files, jump to a project or run any registered shortcut. */
export function CommandPalette({ open, initial, onClose }: CommandPaletteProps) {
  const { api, projects } = useApp();
  const navigate = useNavigate();
  const shortcuts = useShortcutList();
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(0);
  const [hits, setHits] = useState<SearchHit[]>([]);
  const input = useRef<HTMLInputElement>(null);
  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  });
  // Opened over a dialog, the palette is the topmost layer and takes Escape first.
  useEscapeLayer(open, () => closeRef.current());

  useEffect(() => {
    if (!open) return undefined;
    const returnTo = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    setQuery(initial ?? '');
    setActive(0);
    const frame = requestAnimationFrame(() => input.current?.focus());
    return () => {
      cancelAnimationFrame(frame);
      if (returnTo?.isConnected) returnTo.focus();
    };
  }, [open, initial]);

  const trimmed = query.trim();
  useEffect(() => {
    if (!open || trimmed.length < MIN_QUERY) {
      setHits([]);
      return undefined;
    }
    let current = true;
    const timer = setTimeout(() => {
      api.search(trimmed).then(
        (found) => current && setHits(found),
        () => current && setHits([]),
      );
    }, SEARCH_DEBOUNCE_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [api, open, trimmed]);

  const rows = useMemo(
    () =>
      paletteRows({ query, shortcuts, projects, hits, go: (path) => navigate(path), close: () => closeRef.current() }),
    [query, shortcuts, projects, hits, navigate],
  );
  const count = rows.length;

  useEffect(() => {
    setActive((a) => Math.min(a, Math.max(count - 1, 0)));
  }, [count]);

  useEffect(() => {
    if (open) document.getElementById(`opt-${active}`)?.scrollIntoView?.({ block: 'nearest' });
  }, [open, active]);

  if (!open) return null;

  function onKeyDown(event: KeyboardEvent<HTMLInputElement>) {
    const wrap = Math.max(count, 1);
    switch (event.key) {
      case 'ArrowDown':
        setActive((a) => (a + 1) % wrap);
        break;
      case 'ArrowUp':
        setActive((a) => (count === 0 ? 0 : (a - 1 + count) % wrap));
        break;
      case 'Home':
        setActive(0);
        break;
      case 'End':
        setActive(Math.max(count - 1, 0));
        break;
      case 'Enter':
        rows[active]?.run();
        break;
      default:
        return;
    }
    event.preventDefault();
  }

  function onBackdrop(event: MouseEvent<HTMLDivElement>) {
    if (event.target === event.currentTarget) onClose();
  }

  return (
    <div className="palette-backdrop" onMouseDown={onBackdrop}>
      <div className="palette" role="dialog" aria-modal="true" aria-label="Command palette">
        <div className="query">
          <IconSearch />
          <input
            ref={input}
            role="combobox"
            aria-expanded="true"
            aria-controls="palette-list"
            aria-activedescendant={count > 0 ? `opt-${active}` : undefined}
            aria-autocomplete="list"
            placeholder="Search files, jump to a project, or run a command…"
            value={query}
            spellCheck={false}
            autoComplete="off"
            onChange={(event) => {
              setQuery(event.target.value);
              setActive(0);
            }}
            onKeyDown={onKeyDown}
          />
        </div>
        <ul id="palette-list" role="listbox" aria-label="Results">
          {count === 0 ? (
            <li className="section">No matches. Try a file title, a project name or &quot;board&quot;.</li>
          ) : (
            rows.map((row, index) => (
              <Fragment key={row.id}>
                {row.section !== rows[index - 1]?.section && (
                  <li role="presentation" className="section">
                    {row.section}
                  </li>
                )}
                <li
                  id={`opt-${index}`}
                  role="option"
                  aria-selected={index === active}
                  onMouseMove={() => index !== active && setActive(index)}
                  onClick={() => row.run()}
                >
                  {row.dot && <span className="light" style={{ background: row.dot, boxShadow: `0 0 8px ${row.dot}` }} />}
                  <span className="label">{row.label}</span>
                  {row.sub && <span className="sub">{row.sub}</span>}
                  {row.keys && (
                    <span className="right">
                      <Kbd keys={row.keys} />
                    </span>
                  )}
                </li>
              </Fragment>
            ))
          )}
        </ul>
        <div className="foot">
          <span>
            <kbd>↑</kbd> <kbd>↓</kbd> move
          </span>
          <span>
            <kbd>Enter</kbd> open
          </span>
          <span>
            <kbd>Esc</kbd> close
          </span>
          <span className="spacer" />
          {api.mode === 'engine' && <span>Live engine</span>}
        </div>
      </div>
    </div>
  );
}
