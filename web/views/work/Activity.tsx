import { EmptyState } from '../../shell/states';
import { Topbar } from '../../shell/Topbar';

export function Activity() {
  return (
    <>
      <Topbar title="Activity and metrics" />
      <div className="page">
        <EmptyState title="The activity log is coming">
          What every AI read and wrote, and the tokens the briefs saved, will show here.
        </EmptyState>
      </div>
    </>
  );
}
