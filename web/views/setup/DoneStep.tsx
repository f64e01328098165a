import type { ConnectResult } from '../../engine/types';
import { IconArrowRight, IconCopy } from '../../shell/kit/icons';
import { firstPrompt } from './onboardingLogic';
import { useFocusOnMount } from './useFocusOnMount';

export interface DoneStepProps {
  name: string;
  slug: string;
  elapsed: string;
  /** The connect answer; none after a skip. */
  result: ConnectResult | null;
  onCopy: (text: string) => void;
  onOpen: () => void;
}

export function DoneStep({ name, slug, elapsed, result, onCopy, onOpen }: DoneStepProps) {
  const first = useFocusOnMount<HTMLButtonElement>();
  const prompt = firstPrompt(slug);
  const lead = result
    ? `${result.restart || 'Start a new Claude Code session to load Quillanthorpe.'} Then paste this as your first message:`
    : 'Connect an AI any time from Connections. When you do, start with:';
  return (
    <>
      <div className="step-n done">✓ Done in {elapsed}</div>
      <h1>{name || 'Your project'} is ready</h1>
      <p className="lead">{lead}</p>
      <div className="prompt-box">{prompt}</div>
      <div className="row wrap">
        <button type="button" className="btn lg" onClick={() => onCopy(prompt)}>
          <IconCopy size={16} /> Copy
        </button>
        <button type="button" className="btn primary lg" ref={first} onClick={onOpen}>
          Open the project <IconArrowRight size={16} />
        </button>
      </div>
    </>
  );
}
