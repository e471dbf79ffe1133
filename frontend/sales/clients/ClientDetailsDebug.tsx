import { useAuth } from '@/core/auth/AuthState';
import { Card, CardContent, CardHeader, CardTitle } from '@/core/ui';
import type { ClientDetails } from './detailsRules';

function stored(key: string): unknown {
  try {
    const text = window.localStorage.getItem(key);
    return text ? JSON.parse(text) : null;
  } catch {
    return null;
  }
}

/** What the page loaded and the last failed request; tokens only as present or absent. */
export default function ClientDetailsDebug({ details, error }: { details: ClientDetails | null; error: string | null }) {
  const { user, currentPortfolio, getAuthHeader } = useAuth();
  const text = JSON.stringify(
    {
      user: user ? { id: user.id, email: user.email } : null,
      portfolio: currentPortfolio ? { id: currentPortfolio.id, name: currentPortfolio.name } : null,
      tokens: getAuthHeader() ? 'present' : 'absent',
      lastApiError: stored('lastApiError'),
      details,
      error,
    },
    null,
    2,
  );
  return (
    <Card>
      <CardHeader>
        <CardTitle>Debug</CardTitle>
      </CardHeader>
      <CardContent>
        <pre className="overflow-x-auto whitespace-pre-wrap text-xs">{text}</pre>
      </CardContent>
    </Card>
  );
}
