import { EmptyState } from '../../shell/states';
import { Topbar } from '../../shell/Topbar';

export function Health() {
  return (
    <>
      <Topbar title="Health" />
      <div className="page">
        <EmptyState title="The health report is coming">
          Checks of the engine, the data drive and each project will show here, with fixes.
        </EmptyState>
      </div>
    </>
  );
}
