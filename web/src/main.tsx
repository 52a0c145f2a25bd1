import { createRoot } from 'react-dom/client';
import { MainLayout } from './shell/MainLayout';
import { markWindowActivity } from './services/windowActivity';
import './styles.css';

markWindowActivity();
createRoot(document.getElementById('root')!).render(<MainLayout />);
