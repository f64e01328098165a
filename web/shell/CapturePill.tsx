import { useCallback, useEffect, useRef, useState } from 'react';
import { useApp } from '../engine/app-state';
import type { CaptureState } from '../engine/types';
import { failureText } from './kit/failure';
import { parseDate } from './kit/format';
import { useShortcut } from './kit/shortcuts';

const CAPTURE_POLL_MS = 30_000;
const PAUSE_MINUTES = 60;
const clock = new Intl.DateTimeFormat('en-GB', { hour: '2-digit', minute: '2-digit' });

/** The sidebar note while capture is paused, and the shortcut that pauses or resumes it. */
export function CapturePill() {
  const { api, toast } = useApp();
  const [capture, setCapture] = useState<CaptureState | null>(null);
  const mounted = useRef(true);
  // Bumped by every toggle answer, so that a fetch sent before it cannot undo it.
  const generation = useRef(0);

  useEffect(() => {
    mounted.current = true;
    const load = () => {
      const sent = generation.current;
      const settle = (state: CaptureState | null) => {
        if (mounted.current && sent === generation.current) setCapture(state);
      };
      api.capture().then(settle, () => settle(null));
    };
    load();
    const timer = setInterval(load, CAPTURE_POLL_MS);
    return () => {
      mounted.current = false;
      clearInterval(timer);
    };
  }, [api]);

  const paused = capture?.paused === true;
  const toggle = useCallback(() => {
    const pause = !paused;
    api.setCapture(pause, pause ? PAUSE_MINUTES : undefined).then(
      (state) => {
        generation.current += 1;
        if (mounted.current) setCapture(state);
        toast(pause ? 'Capture paused for an hour. Nothing is recorded until it resumes.' : 'Capture resumed.', 'ok');
      },
      (error: unknown) => toast(failureText(error), 'bad'),
    );
  }, [api, paused, toast]);

  useShortcut('shift+p', paused ? 'Resume capture' : 'Pause capture for an hour', 'Actions', toggle);

  if (!paused) return null;
  return (
    <div className="foot-note warn" role="status">
      <span>
        Capture paused
        {capture?.until ? ` until ${clock.format(parseDate(capture.until))}` : ''}
      </span>
      <button type="button" className="btn ghost sm" onClick={toggle}>
        Resume
      </button>
    </div>
  );
}
