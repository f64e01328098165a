import { useEffect, useState } from 'react';
import { useApp } from '../../engine/app-state';
import type { PairCode } from '../../engine/types';
import { useAsync } from '../../engine/useAsync';
import { failureText } from '../../shell/kit/failure';
import { countdownText, secondsLeft } from './connectionLogic';
import { pairingSite } from './site';

/** One-time codes for pairing a browser, and the browsers paired so far. */
export function PairBrowserCard() {
  const { api, toast } = useApp();
  const devices = useAsync(() => api.pairDevices(), [api]);
  const [code, setCode] = useState<PairCode | null>(null);
  const [left, setLeft] = useState(0);
  const reloadDevices = devices.reload;

  useEffect(() => {
    if (!code) return undefined;
    const tick = () => {
      const seconds = secondsLeft(code.expires_at, Date.now());
      setLeft(seconds);
      if (seconds === 0) {
        setCode(null);
        reloadDevices();
      }
    };
    tick();
    const timer = setInterval(tick, 1000);
    return () => clearInterval(timer);
  }, [code, reloadDevices]);

  function newPairCode() {
    api.pairCode().then(
      (answer) => {
        setLeft(secondsLeft(answer.expires_at, Date.now()));
        setCode(answer);
      },
      (failure: unknown) => toast(failureText(failure), 'bad'),
    );
  }

  function unpairDevice(id: string) {
    api.unpair(id).then(
      () => {
        toast('That browser is no longer paired.', 'ok');
        reloadDevices();
      },
      (failure: unknown) => toast(failureText(failure), 'bad'),
    );
  }

  const site = pairingSite(devices.data?.origins, code?.origins);
  const list = devices.error ? [] : (devices.data?.devices ?? []);

  return (
    <section className="card" aria-label="Pair a browser">
      <div className="card-head">
        <h2>Pair a browser</h2>
        <span className="spacer" />
        <button type="button" className="btn" onClick={newPairCode}>
          {code ? 'New code' : 'Pair a browser'}
        </button>
      </div>
      <div className="card-pad stack">
        <p className="small muted">
          Use this app in a browser at <code>{site}/app</code>. Open it, then type the code shown here. The browser gets
          access only from that address, and only to this PC.
        </p>
        {code && (
          <div className="row wrap pair-shown" role="status">
            <span className="pair-code" aria-label={`Pairing code ${[...code.display].join(' ')}`}>
              {code.display}
            </span>
            <span className="muted">Works once. Expires in {countdownText(left)}.</span>
          </div>
        )}
        {list.map((device) => (
          <div key={device.id} className="row device-row">
            <code>{device.origin}</code>
            <span className="muted small">paired {device.created.slice(0, 10)}</span>
            <span className="spacer" />
            <button
              type="button"
              className="btn ghost sm"
              aria-label={`Unpair ${device.origin}`}
              onClick={() => unpairDevice(device.id)}
            >
              Unpair
            </button>
          </div>
        ))}
      </div>
    </section>
  );
}
