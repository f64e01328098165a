import { useEffect, useState } from 'react';
import { useApp } from '../engine/app-state';
import type { UpdateInfo } from '../engine/types';
import { failureText } from './kit/failure';

/** Six hours between update checks. */
export const updateCheckIntervalMs = 21_600_000;
export const FIRST_UPDATE_CHECK_MS = 4000;
const LATER_KEY = 'quillanthorpe.update_later';

function postponed(): string | null {
  try {
    return window.sessionStorage.getItem(LATER_KEY);
  } catch {
    return null;
  }
}

/** The desktop application's update offer; does nothing where the host has no update check. */
export function UpdateBanner() {
  const { adapter, toast } = useApp();
  const [offer, setOffer] = useState<UpdateInfo | null>(null);
  const [later, setLater] = useState(postponed);
  const [installing, setInstalling] = useState(false);
  const { checkUpdate, installUpdate } = adapter;

  useEffect(() => {
    if (!checkUpdate) return undefined;
    let live = true;
    const check = () => {
      checkUpdate().then(
        (info) => {
          if (live) setOffer(info ?? null);
        },
        () => undefined,
      );
    };
    const first = setTimeout(check, FIRST_UPDATE_CHECK_MS);
    const every = setInterval(check, updateCheckIntervalMs);
    return () => {
      live = false;
      clearTimeout(first);
      clearInterval(every);
    };
  }, [checkUpdate]);

  if (!checkUpdate || !offer || offer.version === later) return null;
  const version = offer.version;

  function postpone() {
    try {
      window.sessionStorage.setItem(LATER_KEY, version);
    } catch {
      // Without session storage the postponement lasts as long as this page.
    }
    setLater(version);
  }

  function install() {
    if (!installUpdate) return;
    setInstalling(true);
    // On success the program restarts into the new version; nothing more happens here.
    installUpdate().catch((reason: unknown) => {
      setInstalling(false);
      toast(`The update did not install: ${failureText(reason)}`, 'bad');
    });
  }

  return (
    <div className="update-card" role="status" aria-live="polite">
      <span>
        Update available: <b>{version}</b>
      </span>
      <div className="row">
        <button type="button" className="btn primary sm" disabled={installing} onClick={install}>
          {installing ? 'Installing…' : 'Install and restart'}
        </button>
        <button type="button" className="btn ghost sm" disabled={installing} onClick={postpone}>
          Later
        </button>
      </div>
    </div>
  );
}
