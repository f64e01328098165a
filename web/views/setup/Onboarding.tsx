import { Link } from 'react-router';
import { EmptyState } from '../../shell/states';
import { Topbar } from '../../shell/Topbar';

export function Onboarding() {
  return (
    <div className="main" style={{ height: '100%' }}>
      <Topbar title="Welcome" />
      <div className="page">
        <EmptyState
          title="The first-run setup is coming"
          action={
            <Link className="btn primary" to="/">
              Back to the app
            </Link>
          }
        >
          Choosing where projects live, creating the first project and connecting the first AI client will happen here.
        </EmptyState>
      </div>
    </div>
  );
}
