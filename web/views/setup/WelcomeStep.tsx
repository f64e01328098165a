import { IconArrowRight } from '../../shell/kit/icons';
import { StorageChoice } from './StorageChoice';
import { useFocusOnMount } from './useFocusOnMount';

export interface WelcomeStepProps {
  hasProjects: boolean;
  onStart: () => void;
  onBack: () => void;
}

export function WelcomeStep({ hasProjects, onStart, onBack }: WelcomeStepProps) {
  const first = useFocusOnMount<HTMLButtonElement>();
  return (
    <>
      <div className="step-n">Welcome</div>
      <h1>Set up your first project in about a minute</h1>
      <p className="lead">
        You'll name a project, then connect Claude Code with one click. Nothing to type in a terminal.
      </p>
      <StorageChoice />
      <div className="row wrap">
        <button type="button" className="btn primary lg" ref={first} onClick={onStart}>
          Start <IconArrowRight size={16} />
        </button>
        {hasProjects && (
          <button type="button" className="btn ghost lg" onClick={onBack}>
            Back to my projects
          </button>
        )}
      </div>
    </>
  );
}
