import { Component, type ErrorInfo, type ReactNode } from 'react';

interface State {
  failed: boolean;
}

/**
 * Catches a view whose code could not be fetched (the service that serves it stopped, the network
 * dropped) or that failed while rendering, and says so with a way back, instead of a blank page.
 * A new address (`resetKey`) tries again.
 */
export class ViewLoadBoundary extends Component<{ resetKey: string; children: ReactNode }, State> {
  state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('A view failed to load or render', error, info.componentStack);
  }

  componentDidUpdate(previous: { resetKey: string }): void {
    if (previous.resetKey !== this.props.resetKey && this.state.failed) this.setState({ failed: false });
  }

  render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return (
      <div role="alert" className="mx-auto max-w-lg space-y-3 py-16 text-center">
        <h1 className="text-lg font-semibold">This view could not be opened</h1>
        <p className="text-sm text-muted-foreground">
          Its code could not be loaded, most often because the Vessra service cannot be reached. Nothing you saved is lost.
        </p>
        <button
          type="button"
          className="rounded-md border border-border px-3 py-1.5 text-sm font-medium"
          onClick={() => window.location.reload()}
        >
          Try again
        </button>
      </div>
    );
  }
}
