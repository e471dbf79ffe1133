import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../assets/index.css';

function Boot() {
  return <div className="p-8 text-lg">Vessra</div>;
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Boot />
  </StrictMode>,
);
